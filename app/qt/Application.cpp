/*
 * Installs Qt's own dialog translation and turns any std::exception escaping an event handler into
 * a modal error box, after which the event loop goes on. Both message boxes share one helper that
 * titles them from the running program's file path.
 */
#include "app/qt/Application.h"

#include "app/core/Messages.h"

#include <QLibraryInfo>
#include <QMessageBox>

namespace pix {

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    LoadDialogTranslation(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

bool TApplication::LoadDialogTranslation(const QString& folder)
{
    // Removing first lets a repeated call replace the earlier translation; when the new load
    // fails, none stays installed.
    removeTranslator(&fDialogTranslation);
    if (!fDialogTranslation.load(QStringLiteral("qtbase_uk"), folder))
        return false;
    installTranslator(&fDialogTranslation);
    return true;
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& failure) {
        ShowErrorBox(failure);
        // Returning true marks the event as handled, so the failure goes no further than the error
        // box.
        return true;
    }
}

namespace {

void ShowMessageBox(QMessageBox::Icon icon, const QString& text, QWidget* owner)
{
    const std::string title = ApplicationTitle(QCoreApplication::applicationFilePath().toStdString());
    QMessageBox box(icon, QString::fromStdString(title), text, QMessageBox::Ok, owner);
    box.exec();
}

} // namespace

void TApplication::ShowErrorBox(const std::exception& failure)
{
    ShowMessageBox(QMessageBox::Critical, QString::fromStdString(FailureText(failure)), QApplication::activeWindow());
}

void TApplication::ShowNoticeBox(const QString& text)
{
    ShowMessageBox(QMessageBox::NoIcon, text, nullptr);
}

} // namespace pix
