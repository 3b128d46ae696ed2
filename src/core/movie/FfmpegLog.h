#pragma once
// FFmpeg's own messages: errors only, and into the diagnostic log instead of
// the terminal (a damaged file must not spray the console).

void routeFfmpegLog();
