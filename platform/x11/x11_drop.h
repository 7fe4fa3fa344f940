#pragma once
// Files dropped on the program's X window: the drag source's "text/uri-list" turned into local
// paths. Each line is one URI ('#' lines are comments, CR LF or LF ends a line); a "file:" URI
// of this host ("file:///p", "file://localhost/p" or "file://<this host's name>/p") gives its
// path with the %XX escapes decoded. Any other URI (another host, another scheme, a path with
// an escaped zero byte or a bad escape) is left out with a log line.
#include <string>
#include <vector>

namespace x11drop {

// The local path of one URI, false when it names none.
bool LocalPathOfUri(const std::string& uri, std::string* path);
std::vector<std::string> PathsOfUriList(const std::string& list);

}  // namespace x11drop
