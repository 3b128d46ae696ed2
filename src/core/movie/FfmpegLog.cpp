/*
 * Sends FFmpeg's messages to the diagnostic log: routeFfmpegLog sets, once per process, an
 * error-only level and a callback that formats each line and passes it to logPrintf.
 */
#include "core/movie/FfmpegLog.h"

#include "core/shell/Log.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <mutex>

namespace {
void toDiagnosticLog(void* context, int level, const char* format, va_list args) {
    if (level > av_log_get_level()) return;
    thread_local int printPrefix = 1;
    char line[1024];
    if (av_log_format_line2(context, level, format, args, line, sizeof line, &printPrefix) < 0) return;
    logPrintf("ffmpeg: %s", line);
}
} // namespace

void routeFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_ERROR);
        av_log_set_callback(toDiagnosticLog);
    });
}
