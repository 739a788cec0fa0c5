/*
 * Shows the strips named by a 64-bit mask as small coloured labels in three titled sections. The
 * constructor creates a label for every possible strip and hides it; after that, set() only
 * switches visibility, and refreshLabels() only rewrites the texts. The section number s indexes
 * the titles, colours, sizes, rows_ and labels_ alike, so their orders have to match.
 */
#include "ui/widgets/source_map.h"

#include <QPainter>
#include <QVBoxLayout>

#include "app/model/strips.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/strip_label.h"
#include "ui/widgets/widget_util.h"

namespace {
constexpr int SECTION_IN = 0, SECTION_OUT = 1, SECTION_EFX = 2;
// In the order of the SECTION_ constants above.
constexpr int SECTION_SIZE[3] = {INPUT_COUNT, BUS_COUNT, FX_COUNT};
} // namespace

SourceMap::SourceMap(QWidget* parent) : QWidget(parent) {
    strips_init(); // idempotent; the labels come from the strip model
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(2, 2, 2, 2);
    col->setSpacing(2);
    col->setAlignment(Qt::AlignTop);
    const char* titles[3] = {"IN", "OUT", "EFX"};
    const QColor bgs[3] = {palette_main(PALETTE_CYAN), palette_main(PALETTE_RED), palette_main(PALETTE_CYAN)};
    const QFont small = ui_font_get(12);
    for (int s = 0; s < 3; ++s) {
        rows_[s] = new QWidget(this);
        auto* v = new QVBoxLayout(rows_[s]);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(1);
        titles_[s] = new StripLabel(QString::fromLatin1(titles[s]), rows_[s]);
        titles_[s]->setFont(small);
        titles_[s]->setAlignment(Qt::AlignCenter);
        titles_[s]->setColors(QColor(0, 0, 0, 0), color565(0xC618));
        v->addWidget(titles_[s]);
        auto* holder = new QWidget(rows_[s]);
        auto* flow = new FlowLayout(holder, 2);
        for (int i = 0; i < SECTION_SIZE[s]; ++i) {
            auto* l = new StripLabel(QString(), holder);
            l->setFont(small);
            l->setPadding(2);
            l->setColors(bgs[s], Qt::white);
            // Hidden until set() finds the strip's bit, so a new map starts empty.
            l->hide();
            flow->addWidget(l);
            labels_[s].push_back(l);
        }
        v->addWidget(holder);
        rows_[s]->hide();
        col->addWidget(rows_[s]);
    }
    col->addStretch(1);
    refreshLabels();
    resize(128, 200);
}

// Relies on the constructor having filled labels_ to the full counts. Changing a name leaves the
// label shown or hidden as it was.
void SourceMap::refreshLabels() {
    for (int i = 0; i < INPUT_COUNT; ++i)
        labels_[SECTION_IN][size_t(i)]->setText(QString::fromUtf8(strip_short_name(STRIP_INPUT, i)));
    for (int i = 0; i < BUS_COUNT; ++i)
        labels_[SECTION_OUT][size_t(i)]->setText(QString::fromUtf8(strip_short_name(STRIP_BUS, i)));
    for (int i = 0; i < FX_COUNT; ++i)
        labels_[SECTION_EFX][size_t(i)]->setText(QStringLiteral("FX%1").arg(i + 1));
}

void SourceMap::set(uint32_t lo, uint32_t hi) {
    lo_ = lo;
    hi_ = hi;
    // Collected in full before any widget is touched. STRIP_COUNT must be at least as large as
    // each section, since the loop below reads up to SECTION_SIZE[s].
    bool shown[3][STRIP_COUNT] = {};
    for (int bit = 0; bit < 64; ++bit) {
        // Bits 0 to 31 come from lo and 32 to 63 from hi: bit 35 is bit 3 of hi.
        const bool on = bit < 32 ? (lo >> bit) & 1u : (hi >> (bit - 32)) & 1u;
        if (!on) continue;
        uint8_t kind = 0, index = 0;
        // A bit that stands for no strip is skipped.
        if (!strip_lookup(bit, &kind, &index)) continue;
        // The second input of a linked pair gets no label of its own; the pair appears through the
        // first one's bit.
        if (kind == STRIP_INPUT && index < INPUT_COUNT && !strip_is_link_second(kind, index))
            shown[SECTION_IN][index] = true;
        else if (kind == STRIP_BUS && index < BUS_COUNT)
            shown[SECTION_OUT][index] = true;
        else if (kind == STRIP_FX && index < FX_COUNT)
            shown[SECTION_EFX][index] = true;
    }
    for (int s = 0; s < 3; ++s) {
        bool any = false;
        for (int i = 0; i < SECTION_SIZE[s]; ++i) {
            labels_[s][size_t(i)]->setVisible(shown[s][i]);
            any = any || shown[s][i];
        }
        // A section without labels hides its title as well.
        rows_[s]->setVisible(any);
    }
}

bool SourceMap::sectionVisible(int s) const {
    // isHidden() tells the row's own state even while the map is not on screen, where isVisible()
    // would be false for every row.
    return s >= 0 && s < 3 && !rows_[s]->isHidden();
}

bool SourceMap::labelVisible(int s, int i) const {
    const StripLabel* l = label(s, i);
    return l && !l->isHidden();
}

StripLabel* SourceMap::label(int s, int i) const {
    // Bounds are checked here for labelVisible too, which treats the null result as not visible.
    if (s < 0 || s > 2 || i < 0 || size_t(i) >= labels_[s].size()) return nullptr;
    return labels_[s][size_t(i)];
}

void SourceMap::setFrameStyle(int border_w, QColor c) {
    border_w_ = border_w;
    border_ = c;
    update();
}

void SourceMap::setFill(QColor c) {
    fill_ = c;
    update();
}

void SourceMap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(fill_);
    p.setPen(border_w_ > 0 ? QPen(border_, border_w_) : QPen(Qt::NoPen));
    // The half-pixel inset puts a 1 px border on whole pixels and keeps it inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}
