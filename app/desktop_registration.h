#pragma once
// The part document type made known to the user's desktop, in the files the freedesktop.org
// standards read (no system folder is touched):
//   - the type: a shared-mime-info package $XDG_DATA_HOME/mime/packages/<type>.xml (default
//     ~/.local/share) for "application/x-" + the type name in lower case with dots as hyphens,
//     the description as its comment, the glob "*" + the extension and the type's icon;
//   - the icon: icons/hicolor/48x48/mimetypes/<type>.png, copied from the program's icons (the
//     document icon, else the program's);
//   - the open verb: the desktop entry applications/korvanex.desktop, Exec=<program> -dde %f;
//   - the extension's default: $XDG_CONFIG_HOME/mimeapps.list (default ~/.config), section
//     "[Default Applications]", the type = korvanex.desktop, written only when the entry is
//     missing, empty or names another entry; every other line is kept as it is.
// In that order; the first write that fails ends the registration with a log line. A file whose
// content is already what would be written is left alone; the others are written under a
// temporary name and renamed. Then the desktop's caches are refreshed by update-mime-database
// and update-desktop-database when they are on the PATH.
#include <string>

struct DesktopRegistration {
  std::string typeName;     // "Korvanex.Document"
  std::string description;  // the mime type's comment
  std::string extension;    // ".ekvx"
  std::string executable;   // the program's full path
  std::string iconFolder;   // holds korvanex-document.png and korvanex.png
};

constexpr const char* kDesktopEntryName = "korvanex.desktop";

// "application/x-korvanex-document" for "Korvanex.Document".
std::string DesktopMimeType(const std::string& typeName);
// One argument of a desktop entry's Exec key: quoted when it holds a reserved character, with
// '"', '`', '$' and '\\' escaped inside the quotes, then written as the key's string value
// (every '\\' doubled, '%' as "%%").
std::string DesktopExecArgument(const std::string& argument);
// The mimeapps.list text with our default for the type: the text itself when it already names
// korvanex.desktop first.
std::string MimeAppsWithDefault(const std::string& text, const std::string& mimeType);

// False when a write failed (logged); the files written before it stay.
bool RegisterDesktopAssociation(const DesktopRegistration& reg);

// The folders the registration writes into: $XDG_DATA_HOME and $XDG_CONFIG_HOME when they are
// absolute paths, else ~/.local/share and ~/.config.
std::string DesktopDataHome();
std::string DesktopConfigHome();
