#pragma once
// The IGES Global-section dialog (dialog 154 of the program's own resource file, window 93):
// six texts of the stored 'GLOB' 1 record edited before an interactive export. The author and
// organisation carry over from one export to the next; the file name, both product texts and
// the date are refilled every time it opens.
#include <string>

#include "exchange/iges/iges_writer.h"
#include "platform/dialogs.h"

inline constexpr int16_t kIgesGlobalsDialogId = 154;
inline constexpr int16_t kIgesGlobalsWindow = 93;

// Fills working from 'GLOB' 1 (made with the built-in values and the dialog's own item texts on
// first use) and shows the dialog for the export file at path. False when the program's resource
// file holds no dialog 154. dialog (when given) receives the open dialog.
bool OpenIgesGlobalsDialog(const std::string& path, IgesGlobals& working, DialogPtr* dialog = nullptr);
// Reads the six texts back into working, stores the whole record into 'GLOB' 1 and closes the
// dialog that OpenIgesGlobalsDialog opened.
void CloseIgesGlobalsDialog(IgesGlobals& working);
// Open, the modal loop until OK or Cancel, close: true for OK. Cancel stores the texts too.
bool RunIgesGlobalsDialog(const std::string& path, IgesGlobals& working);

void IgesGlobalsToItems(DialogPtr dialog, const IgesGlobals& g, const std::string& path);
void IgesGlobalsFromItems(DialogPtr dialog, IgesGlobals& g);
