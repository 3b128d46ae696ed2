#pragma once
// Opening any video for headless work (the command-line tool, batch actions,
// analyses that walk a video): a video document (".dcs") with the movie it
// links, or a movie file (".mve") or AVI file (".avi") imported into a new
// video document. The document is quiet: it never asks the user anything.

#include "core/dynamic/CDidoRedDoc.h"

#include <memory>
#include <string>

// Null with a sentence in `error` when the file cannot be opened or holds no frames.
std::unique_ptr<CDidoRedDoc> openVideoDocument(const std::string& path, std::string& error);

// Whether the name is one openVideoDocument takes (by extension).
bool isVideoFileName(const std::string& path);
