#include "platform/qt/scene_file.h"

#include "app/base/config.h"
#include "platform/qt/window.h"

#include <QFileDialog>
#include <QString>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

std::mutex g_mail_mutex;
std::optional<std::string> g_mail;

std::mutex g_jobs_mutex;
std::condition_variable g_jobs_cv;
int g_jobs = 0;

// Disk work runs on a detached thread; the count lets tests and shutdown wait for it.
template <typename F>
void run_job(F fn) {
    {
        std::lock_guard<std::mutex> lk(g_jobs_mutex);
        ++g_jobs;
    }
    std::thread([fn = std::move(fn)] {
        fn();
        std::lock_guard<std::mutex> lk(g_jobs_mutex);
        --g_jobs;
        g_jobs_cv.notify_all();
    }).detach();
}

} // namespace

void scene_xor(uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) bytes[i] ^= cfg::SCENE_XOR_TABLE[i % 128];
}

std::string scene_xor_copy(const std::string& data) {
    std::string out = data;
    scene_xor(reinterpret_cast<uint8_t*>(out.data()), out.size());
    return out;
}

bool scene_file_write(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::string bytes = scene_xor_copy(text);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

std::optional<std::string> scene_file_read(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string data;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(f) : -1;
    if (size >= 0 && std::fseek(f, 0, SEEK_SET) == 0) {
        data.resize(size_t(size));
        ok = std::fread(data.data(), 1, data.size(), f) == data.size();
    } else {
        ok = false;
    }
    std::fclose(f);
    if (!ok) return std::nullopt;
    return scene_xor_copy(data);
}

namespace {

// A dialog that does not block: the main loop (and with it the link) keeps running while the
// operator browses, and the chosen file is handled when the dialog reports it.
QFileDialog* make_dialog(QFileDialog::AcceptMode mode) {
    auto* d = new QFileDialog(host_window());
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setAcceptMode(mode);
    d->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    d->setNameFilters({QStringLiteral("SCN Files (*.scn)"), QStringLiteral("All Files (*.*)")});
    d->selectNameFilter(QStringLiteral("SCN Files (*.scn)"));
    d->setDefaultSuffix(QStringLiteral("scn"));
    d->setWindowModality(Qt::WindowModal);
    return d;
}

} // namespace

void scene_file_save(const std::string& text) {
    QFileDialog* d = make_dialog(QFileDialog::AcceptSave);
    QObject::connect(d, &QFileDialog::fileSelected, d, [text](const QString& path) {
        if (path.isEmpty()) return;
        run_job([p = path.toStdString(), text] { scene_file_write(p, text); });
    });
    d->open();
}

void scene_file_open() {
    QFileDialog* d = make_dialog(QFileDialog::AcceptOpen);
    QObject::connect(d, &QFileDialog::fileSelected, d, [](const QString& path) {
        if (path.isEmpty()) return;
        run_job([p = path.toStdString()] {
            if (auto text = scene_file_read(p)) scene_import_text_set(*text);
        });
    });
    d->open();
}

void scene_import_text_set(const std::string& text) {
    std::lock_guard<std::mutex> lk(g_mail_mutex);
    g_mail = text;
}

std::optional<std::string> scene_import_text_take() {
    std::lock_guard<std::mutex> lk(g_mail_mutex);
    std::optional<std::string> out = std::move(g_mail);
    g_mail.reset();
    return out;
}

void scene_file_wait_idle() {
    std::unique_lock<std::mutex> lk(g_jobs_mutex);
    g_jobs_cv.wait(lk, [] { return g_jobs == 0; });
}
