#pragma once
// "Open C&ytoscan file...": the "Open Cytoscan file" choice between this
// computer and the device over FTP, then the header file from either.

#include <optional>
#include <string>

class CDidoRedView;
class QWidget;
class SecretStore;
class UserPrompts;

inline constexpr const char* OpenCytoscanTitle = "Open Cytoscan file";
inline constexpr const char* OnThisComputerText = "On My Computer or Network Neighborhood";
inline constexpr const char* OverFtpText = "On Cytoscan (using FTP)";

// The local header to import, or nullopt when the user cancels anywhere.
std::optional<std::string> chooseCytoscanHeader(UserPrompts& prompts, SecretStore& secrets, QWidget* parent);

// The imported recording in a new video window, or null when nothing could be
// read (the document has told the user why). A raw file shorter than its
// header says still opens with the frames it holds.
CDidoRedView* openCytoscanVideo(const std::string& header);

// The password store of the running program (keyring where one runs).
SecretStore& ftpSecrets();
