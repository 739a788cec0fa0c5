/*
 * Shows the scene file dialogs and moves the disk work off the main thread. A save copies path and
 * text into a job, whose outcome is queued back to the main thread for the callback. An open
 * leaves its result in a mailbox under its own mutex, to be fetched with scene_import_text_take.
 */
#include "platform/qt/scene_file.h"

#include "platform/qt/window.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMetaObject>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

std::mutex g_mail_mutex;
std::optional<SceneDiskRead> g_mail;

std::mutex g_jobs_mutex;
std::condition_variable g_jobs_cv;
int g_jobs = 0;

// Disk work runs on a detached thread; the count lets tests and shutdown wait for it.
template <typename F>
void run_job(F fn) {
    {
        // Counted before the thread exists, so a scene_file_wait_idle called right after run_job
        // already sees the job.
        std::lock_guard<std::mutex> lk(g_jobs_mutex);
        ++g_jobs;
    }
    std::thread([fn = std::move(fn)] {
        fn();
        std::lock_guard<std::mutex> lk(g_jobs_mutex);
        --g_jobs;
        // Notified under the lock, so a waiter cannot return while this thread is still using the
        // condition variable.
        g_jobs_cv.notify_all();
    }).detach();
}

} // namespace

QFileDialog* scene_file_dialog(bool save) {
    const QFileDialog::AcceptMode mode = save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen;
    auto* d = new QFileDialog(host_window());
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setAcceptMode(mode);
    d->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    d->setNameFilters({QStringLiteral("SCN Files (*.scn)"), QStringLiteral("All Files (*.*)")});
    d->selectNameFilter(QStringLiteral("SCN Files (*.scn)"));
    d->setDefaultSuffix(QStringLiteral("scn"));
    d->setWindowModality(Qt::WindowModal);
    return d;
}

void scene_file_save(const std::string& text, std::function<void(SceneSaveOutcome)> done) {
    QFileDialog* d = scene_file_dialog(true);
    auto reported = std::make_shared<bool>(false);
    QObject::connect(d, &QFileDialog::fileSelected, d, [text, done, reported](const QString& path) {
        if (path.isEmpty()) return;
        *reported = true;
        run_job([p = path.toStdString(), text, done] {
            const bool ok = scene_disk_write(p, text);
            // The outcome belongs to the main thread, where the toasts are.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [done, ok] {
                    if (done) done(ok ? SceneSaveOutcome::Written : SceneSaveOutcome::Failed);
                },
                Qt::QueuedConnection);
        });
    });
    QObject::connect(d, &QFileDialog::finished, d, [done, reported](int) {
        // Relies on fileSelected coming before finished: the shared flag is then already set, and
        // a chosen file is not also reported as cancelled.
        if (!*reported && done) done(SceneSaveOutcome::Cancelled);
    });
    d->open();
}

void scene_file_open() {
    QFileDialog* d = scene_file_dialog(false);
    QObject::connect(d, &QFileDialog::fileSelected, d, [](const QString& path) {
        if (path.isEmpty()) return;
        run_job([p = path.toStdString()] { scene_import_text_set(scene_disk_read(p)); });
    });
    d->open();
}

void scene_import_text_set(SceneDiskRead read) {
    std::lock_guard<std::mutex> lk(g_mail_mutex);
    g_mail = std::move(read);
}

std::optional<SceneDiskRead> scene_import_text_take() {
    std::lock_guard<std::mutex> lk(g_mail_mutex);
    std::optional<SceneDiskRead> out = std::move(g_mail);
    // A moved-from optional still counts as filled; without the reset the next take would return
    // an emptied read instead of nothing.
    g_mail.reset();
    return out;
}

// An idle count means the disk work is done, but a save's callback may still be queued and needs
// the main event loop to run.
void scene_file_wait_idle() {
    std::unique_lock<std::mutex> lk(g_jobs_mutex);
    g_jobs_cv.wait(lk, [] { return g_jobs == 0; });
}
