#pragma once
// The per-user folder that holds the program's local sockets. Nobody but the
// user may enter it, so no one else can listen on a socket name there and
// receive what the program tells its partners (the paths of saved files).

#include <string>

// XDG_RUNTIME_DIR when it is a folder of this user closed to everyone else;
// otherwise "orvalis-<uid>" in the temporary folder (TMPDIR, else /tmp), made
// with mode 0700 (a folder of that name that is ours but open to others is
// closed first). Empty when neither can be had: then no socket may be used.
std::string privateRuntimeFolder();

// A folder (not a link) owned by this user with no access for group or others.
bool isPrivateFolder(const std::string& path);
