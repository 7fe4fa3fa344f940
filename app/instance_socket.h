#pragma once
// The running instance's socket: other programs ask it whether start-up has ended
// ("LMNRM_GETREADYSTATUS", answered "0" until document requests are carried out, "1" after),
// and a second instance that wrote "app.tmp" asks it to take the part over ("1025", which
// becomes the main window's hand-over message in the event queue).
//
// A Unix socket of sequenced packets, user-only, named "instance-<pid>.sock" in the user's
// runtime folder ($XDG_RUNTIME_DIR/korvanex/, else /tmp/korvanex-<uid>/). A worker thread
// answers; it only reads the ready flag and posts events, both safe from any thread. One
// request per connection, one answer: the decimal result, "-1" for an unknown request. The
// shell's open command "[open(\"<path>\")]" (and its print forms) is answered by the desktop's
// manager (dde_manager.h): "1" when it was taken, else "0"; a request longer than 1,024 bytes is
// refused ("0").
#include <string>
#include <vector>

bool OpenInstanceSocket();   // false when the socket cannot be made (the run goes on)
void CloseInstanceSocket();  // stops the worker and removes the socket file
bool IsInstanceSocketOpen();
std::string GetInstanceSocketPath();  // empty while closed

void SetInstanceReady(bool ready);
bool IsInstanceReady();

// The live-looking sockets of the runtime folder (ours and of this user only), this process's own
// left out, in name order.
std::vector<std::string> ListInstanceSockets();

// Client side: sends one request to the socket at `path`; the answer, or empty when nobody
// answered.
std::string QueryInstanceSocket(const std::string& path, const std::string& request);
