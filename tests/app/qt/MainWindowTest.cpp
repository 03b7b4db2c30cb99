/*
 * Checks the TForm1 window as built: its fixed size and frame buttons, the widgets' names, bounds
 * and accessibility texts, and the pixels of its outline. It also checks hover images, when a
 * button counts as clicked, and the global colour table, which is emptied on creation. Message
 * boxes are checked by InspectNextMessageBox, which queues a zero-delay timer before the box is
 * shown and so runs inside the box's modal loop. Qt's dialog texts are read back from freshly
 * built widgets after each translation change.
 */
#include "app/core/Messages.h"
#include "app/qt/Application.h"
#include "app/qt/MainWindow.h"
#include "app/core/WindowState.h"
#include "controls/qt/TImage.h"
#include "controls/qt/TShape.h"
#include "controls/qt/TsImage.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDialogButtonBox>
#include <QFile>
#include <QLibraryInfo>
#include <QPushButton>
#include <QEnterEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QLabel>

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace pix {
namespace {

TEST(MainWindow, HasTheFixedCaptionSizeAndFrameButtons)
{
    TForm1 form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Пікселізація..."));
    // Equal size, minimum size and maximum size make the window fixed at 340 x 520.
    EXPECT_EQ(form.size(), QSize(340, 520));
    EXPECT_EQ(form.minimumSize(), QSize(340, 520));
    EXPECT_EQ(form.maximumSize(), QSize(340, 520));
    EXPECT_TRUE(form.isWindow());
    EXPECT_TRUE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form.backgroundRole(), QPalette::Window);
}

TEST(MainWindow, ComponentsHaveTheirNamesBoundsAndSettings)
{
    TForm1 form;
    struct Expected {
        QWidget* widget;
        const char* name;
        QRect bounds;
    };
    // Shape1 spans x 12 to 327 and y 11 to 325, which are the corner pixels the frame test expects
    // to be black.
    for (const Expected& e : {Expected{form.Shape1, "Shape1", {12, 11, 316, 315}},
                              Expected{form.Image1, "Image1", {17, 16, 305, 305}},
                              Expected{form.sImage1, "sImage1", {41, 344, 255, 65}},
                              Expected{form.sImage2, "sImage2", {41, 432, 255, 65}}}) {
        EXPECT_EQ(e.widget->objectName(), e.name);
        EXPECT_EQ(e.widget->geometry(), e.bounds) << e.name;
        EXPECT_EQ(e.widget->focusPolicy(), Qt::NoFocus) << e.name;
    }
    // Tag is a button's resting image index. sImage2 starts at 2, so its images follow sImage1's 0
    // and 1.
    EXPECT_EQ(form.sImage1->Tag, 0);
    EXPECT_EQ(form.sImage1->ImageIndex(), 0);
    EXPECT_EQ(form.sImage2->Tag, 2);
    EXPECT_EQ(form.sImage2->ImageIndex(), 2);
    EXPECT_EQ(form.sImage1->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(form.sImage2->cursor().shape(), Qt::PointingHandCursor);

    EXPECT_EQ(form.OD->windowTitle(), QStringLiteral("Завантажити зображення"));
    EXPECT_EQ(form.OD->nameFilters(), QStringList{QStringLiteral("PNG - картинка (*.png)")});
    EXPECT_EQ(form.SD->nameFilters(), (QStringList{QStringLiteral("Табличне зображення (*.csv)"),
                                                   QStringLiteral("Кольорове табличне зображення (*.xlsx)"),
                                                   QStringLiteral("Схема для друку (*.pdf)")}));
    EXPECT_EQ(form.SD->defaultSuffix(), QStringLiteral("csv"));
    // With this option set, the save dialog does not ask before overwriting an existing file.
    EXPECT_TRUE(form.SD->testOption(QFileDialog::DontConfirmOverwrite));
}

TEST(MainWindow, ScreenReadersTellTheButtonsAndThePreviewApart)
{
    TForm1 form;
    struct Expected {
        QWidget* widget;
        const char* name;
        const char* description;
    };
    for (const Expected& e : {Expected{form.sImage1, "Загрузити картинку", "Відкриває PNG-файл і показує картинку в квадраті"},
                              Expected{form.sImage2, "Зберегти у CSV",
                                       "Нумерує кольори картинки та зберігає таблицю їхніх номерів у CSV-файл"},
                              Expected{form.Image1, "Картинка", "Завантажена картинка, вписана в квадрат"}}) {
        // The texts come from Qt's accessibility interface, as a screen reader gets them.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(e.widget);
        ASSERT_NE(accessible, nullptr) << e.name;
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(e.name));
        EXPECT_EQ(accessible->text(QAccessible::Description), QString::fromUtf8(e.description));
        // The state is not focusable, which matches the NoFocus policy checked earlier.
        EXPECT_FALSE(accessible->state().focusable) << e.name;
    }
}

TEST(MainWindow, FrameIsAOnePixelBlackOutlineLeavingItsInsideUnpainted)
{
    TForm1 form;
    QPalette palette = form.palette();
    // A known window colour makes the unpainted pixels comparable.
    palette.setColor(QPalette::Window, QColor(240, 240, 240));
    form.setPalette(palette);
    const QImage window = form.grab().toImage();
    const QColor black(0, 0, 0);
    const QColor background(240, 240, 240);
    EXPECT_EQ(window.pixelColor(12, 11), black);
    EXPECT_EQ(window.pixelColor(327, 325), black);
    EXPECT_EQ(window.pixelColor(200, 11), black);
    EXPECT_EQ(window.pixelColor(12, 200), black);
    // One pixel inside the corner keeps the background, so the frame is one pixel wide and its
    // inside is not filled.
    EXPECT_EQ(window.pixelColor(13, 12), background);
    // The pixels just outside the corners are not painted either.
    EXPECT_EQ(window.pixelColor(11, 11), background);
    EXPECT_EQ(window.pixelColor(328, 326), background);
}

TEST(MainWindow, CreationEmptiesTheColourTable)
{
    // ColorTable is global. A colour added before construction shows that the constructor clears
    // it.
    ColorTable.FindOrAddColor(42);
    TForm1 form;
    EXPECT_EQ(ColorTable.ColorCount(), 0);
}

TEST(MainWindow, HoverHandlersSwitchBetweenTagAndTagPlusOne)
{
    TForm1 form;
    for (TsImage* button : {form.sImage1, form.sImage2}) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(button, &enter);
        // Entering shows Tag + 1, and leaving brings back Tag.
        EXPECT_EQ(button->ImageIndex(), button->Tag + 1);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
        EXPECT_EQ(button->ImageIndex(), button->Tag);
    }
    // Called with Image1, which is not one of the two buttons, the handler throws.
    EXPECT_THROW(form.sImageMouseEnter(form.Image1), std::runtime_error);
}

TEST(MainWindow, ButtonsClickOnlyWhenReleasedOverThem)
{
    TForm1 form;
    // A click on the load button opens the open dialog: answered as a cancel.
    form.RunFileDialog = [](QFileDialog&) -> std::optional<QString> { return std::nullopt; };
    QSignalSpy clicks(form.sImage1, &TsImage::Click);
    QTest::mouseClick(form.sImage1, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 1);

    QTest::mousePress(form.sImage1, Qt::LeftButton, {}, QPoint(10, 10));
    // The release at y 300 lies outside the 65-pixel-high button, so no click is counted.
    QTest::mouseRelease(form.sImage1, Qt::LeftButton, {}, QPoint(10, 300));
    EXPECT_EQ(clicks.count(), 1);

    // Only the left button clicks.
    QTest::mouseClick(form.sImage1, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 1);
}

// Runs onModal against the next modal box as soon as it is shown, then
// closes it, so a test can look at what the user would see.
void InspectNextMessageBox(std::function<void(QMessageBox&)> onModal)
{
    // A zero-delay timer fires on the next turn of the event loop, which is inside the box's own
    // modal loop. It must therefore be queued before the call that shows the box.
    QTimer::singleShot(0, [onModal] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        onModal(*box);
        // Clicking Ok ends the box's modal loop, so the call that showed it returns.
        box->button(QMessageBox::Ok)->click();
    });
}

TEST(ErrorBox, AFailureEscapingAHandlerIsShownAndTheLoopGoesOn)
{
    QString shownText, shownTitle;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    int buttons = 0;
    bool handledAfterwards = false;

    // The exception escapes a timer handler. The box must show it, and the second timer must still
    // run afterwards.
    QTimer::singleShot(0, [] { throw std::runtime_error("I/O error 32"); });
    InspectNextMessageBox([&](QMessageBox& box) {
        shownText = box.text();
        shownTitle = box.windowTitle();
        shownIcon = box.icon();
        buttons = static_cast<int>(box.buttons().size());
    });
    QTimer::singleShot(0, [&] { handledAfterwards = true; });
    // Spins the event loop so all three timers fire.
    QTest::qWait(100);

    // A full stop is added to the exception text.
    EXPECT_EQ(shownText, "I/O error 32.");
    EXPECT_EQ(shownTitle.toStdString(), ApplicationTitle(QCoreApplication::applicationFilePath().toStdString()));
    EXPECT_EQ(shownIcon, QMessageBox::Critical);
    EXPECT_EQ(buttons, 1);
    EXPECT_TRUE(handledAfterwards);
}

TEST(NoticeBox, IsAPlainBoxWithOneButton)
{
    QString shownText;
    QMessageBox::Icon shownIcon = QMessageBox::Critical;
    InspectNextMessageBox([&](QMessageBox& box) {
        shownText = box.text();
        shownIcon = box.icon();
    });
    // This call blocks until the queued inspection closes the box.
    TApplication::ShowNoticeBox("Skinned controls v15.16");
    EXPECT_EQ(shownText, "Skinned controls v15.16");
    EXPECT_EQ(shownIcon, QMessageBox::NoIcon);
}

// The texts Qt itself gives a dialog: a standard button and a file dialog's
// own label and button.
struct TQtDialogTexts {
    QString cancel;
    QString lookIn;
    QString open;
};

// Builds new widgets so their texts reflect the translation loaded now. If the open dialog lacks
// the label or buttons, empty texts come back and the comparisons fail.
TQtDialogTexts QtDialogTexts()
{
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    TForm1 form;
    auto* lookIn = form.OD->findChild<QLabel*>("lookInLabel");
    auto* openButtons = form.OD->findChild<QDialogButtonBox*>("buttonBox");
    if (!lookIn || !openButtons || openButtons->buttons().isEmpty())
        return {};
    return {buttons.button(QDialogButtonBox::Cancel)->text(), lookIn->text(),
            openButtons->button(QDialogButtonBox::Open)->text()};
}

TEST(DialogTranslation, QtsOwnDialogTextsAreUkrainianAndEnglishWithoutTheFile)
{
    // The test is skipped when Qt's Ukrainian file is absent, because nothing could show the
    // Ukrainian texts.
    const QString installed = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(installed + QStringLiteral("/qtbase_uk.qm")))
        GTEST_SKIP() << "Qt's Ukrainian translation is not installed";
    auto& application = static_cast<TApplication&>(*QCoreApplication::instance());

    // As the program starts, whatever the locale the tests run in.
    TQtDialogTexts shown = QtDialogTexts();
    EXPECT_EQ(shown.cancel, QStringLiteral("Скасувати"));
    EXPECT_EQ(shown.lookIn, QStringLiteral("Перегляд в:"));
    EXPECT_EQ(shown.open, QStringLiteral("&Відкрити"));

    testing::TTempFolder empty("pix-translation");
    // Loading from a folder without the file fails, and the dialog texts fall back to English.
    EXPECT_FALSE(application.LoadDialogTranslation(QString::fromStdString(empty.Path().string())));
    shown = QtDialogTexts();
    EXPECT_EQ(shown.cancel, QStringLiteral("Cancel"));
    EXPECT_EQ(shown.lookIn, QStringLiteral("Look in:"));
    EXPECT_EQ(shown.open, QStringLiteral("&Open"));

    // The installed translation is loaded again so the tests that follow see what the program
    // shows.
    EXPECT_TRUE(application.LoadDialogTranslation(installed));
}

} // namespace
} // namespace pix
