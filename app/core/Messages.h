#pragma once

#include <exception>
#include <string>

namespace pix {

// The window's own texts, the same in every front-end.
inline constexpr const char* kWindowCaption = "Пікселізація...";
inline constexpr const char* kOpenDialogTitle = "Завантажити зображення";
// The descriptions of the file types: the open dialog's, and one for each
// kind of table in the save dialog (app/core/TableKinds.cpp).
inline constexpr const char* kPictureDescription = "PNG - картинка";
inline constexpr const char* kCsvDescription = "Табличне зображення";
inline constexpr const char* kWorkbookDescription = "Кольорове табличне зображення";
inline constexpr const char* kChartDescription = "Схема для друку";
inline constexpr const char* kNumberingProgress = "Нумерація кольорів...";
inline constexpr const char* kReducingProgress = "Зменшення кількості кольорів...";
inline constexpr const char* kWritingProgress = "Запис таблиці...";
// The choice of colours beside the type of table (app/core/ColourOptions.cpp)
// and the open dialog of a palette file, with its type.
inline constexpr const char* kColoursLabel = "Кольорів:";
inline constexpr const char* kAllColours = "усі";
inline constexpr const char* kPaletteFromFile = "палітра з файлу...";
inline constexpr const char* kPaletteDialogTitle = "Завантажити палітру";
inline constexpr const char* kPaletteDescription = "Палітра кольорів";
inline constexpr const char* kCancelButton = "Скасувати";
// The page's own controls, which the desktop windows take from their
// system: the label of the kind of table chosen beside the save button,
// as the save dialogs label their types, and the error box's button.
inline constexpr const char* kFileTypeLabel = "Тип файлу:";
inline constexpr const char* kOkButton = "OK";
// What a screen reader says of the controls, which show their texts only
// as pictures.
inline constexpr const char* kLoadButtonName = "Загрузити картинку";
inline constexpr const char* kLoadButtonDescription = "Відкриває PNG-файл і показує картинку в квадраті";
inline constexpr const char* kSaveButtonName = "Зберегти у CSV";
inline constexpr const char* kSaveButtonDescription =
    "Нумерує кольори картинки та зберігає таблицю їхніх номерів у CSV-файл";
inline constexpr const char* kPreviewName = "Картинка";
inline constexpr const char* kPreviewDescription = "Завантажена картинка, вписана в квадрат";

// A type of file as a dialog offers it: its description and its pattern,
// several patterns separated by ";" as the Win32 dialogs take them.
struct TFileType {
    std::string Description;
    std::string Pattern;
};
// The open dialog's one type: PNG pictures, "*.png".
TFileType PictureFileType();
// The palette dialog's one type: GIMP palettes, lists of colours, CSV.
TFileType PaletteFileType();
// "Description (patterns)", patterns separated by spaces: a type as Qt's
// dialogs and the page's choice list it; the Win32 dialogs show the
// description alone.
std::string FileTypeLabel(const TFileType& type);
// The extensions of a type's patterns, ".png" or ".gpl,.txt,.csv", as the
// page's file pickers take them.
std::string FileTypeExtensions(const TFileType& type);

// The text of the notice box that the start-up switch asks for.
inline constexpr const char* kVersionNotice = "Skinned controls v15.16";

// The caption of every message box: the program file's name (UTF-8) without
// its folder, cut before the first "." (not the last), with every character
// after the first lower-cased. The folder ends at the platform's separators.
std::string ApplicationTitle(const std::string& programFilePath);

// The error box's rule: a message that does not end in punctuation up to "."
// (0x2E) gets a full stop, so "File not found" reads as a sentence while a
// message ending in ".", "!", ")" or a quote stays as it is. Bytes of UTF-8
// sequences are above 0x2E, like the characters they encode.
std::string WithFullStop(std::string message);

// What the user is told of a failure that escaped a flow, before the full
// stop: its own message, or the system's words when memory ran out, which
// the runtime would otherwise name by its class.
std::string FailureMessage(const std::exception& failure);
// The same with the full stop: what the error box and pixcsv say.
std::string FailureText(const std::exception& failure);

} // namespace pix
