#!/usr/bin/env bash
# Starts Orvalis under Xvfb on a small demo data folder and takes screenshots,
# so the windows can be looked at as a user sees them:
#   main.png            the main frame as it starts
#   image-results.png   a results table opened from the command line and a
#                       picture sent to the running program over its local socket
#   select-subject.png  the subject selection shown at start-up, a subject found
#   exams.png           the examinations window of that subject
#   image-measured.png  an image with dimensions, grid and ROI, and the dimension list
#   print-preview.png   the print preview window of that image, opened from the File menu
#   printed-page.png    a measured image's page printed to PDF (also printed-page.pdf)
#   video-playing.png   a video opened from the command line, playing in a loop, with the status box
#   live.png            camera mode on the synthetic camera: Acquisition > Live Video with its tool windows
#   live-recording.png  F12 recording from it, with the record bar and the recorder's window
#   image-sequence.png  Acquisition > Image sequence..., the recording's settings dialog
#   chart.png           a chart of two traces with markers opened from the command line, a range selected
#   profile.png         the grey-level profile of an image's line, opened from the Analysis menu beside it
#   histogram.png       the grey-level histogram of that image
#   printed-chart.png   the chart's page printed to PDF (also printed-chart.pdf)
#   linescan.png        a line scan along a synthetic capillary: space-time image over its velocity chart
#   linescan-video.png  a video with its scan line beside the line-scan window: Hough lines, velocity chart
#   printed-linescan.png  a line scan's page printed to PDF: both panes (also printed-linescan.pdf)
#   amc-parameters.png  the movement correction parameters dialog over a video window
#   amc-regions.png     AMC regions being drawn on a frame
#   amc-running.png     a movement correction with display mid-way, with its progress window
# Usage: scripts/screenshots.sh [OUTDIR]   (default shots/, which git ignores)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-shots}
mkdir -p "$out"
out=$(cd "$out" && pwd)
cmake --build build -j2 --target orvalis orvalis-cli orvalis-demo-data test_gui_ImageViewTest test_gui_ChartViewTest \
  test_gui_AmcViewTest test_gui_LineScanViewTest >/dev/null

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export ORVALIS_HOME=$home
export XDG_RUNTIME_DIR=$home/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$home/data"
exam=$(build/bin/orvalis-demo-data "$home/data")

settings() { # SHOWDB
  cat >"$home/orvalis.ini" <<INI
[Settings]
expertmode=1
showdb=$1
database=$home/data/tarn.db
[MainWindow]
DVX1=0
INI
}

# shoot NAME SCRIPT ARGS...: runs the program with ARGS, then SCRIPT (bash) once it is up.
# The screen is taken, or the window SCRIPT names in $window.
shoot() {
  local name=$1 after=$2
  shift 2
  xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
    build/bin/orvalis "$@" &
    pid=$!
    sleep 3
    window=root
    '"$after"'
    sleep 1
    import -window "$window" "'"$out/$name"'.png"
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
  ' shot "$@"
  echo "$out/$name.png"
}

autoload="/usr/bin/python3 -c 'import socket,sys; s=socket.socket(socket.AF_UNIX); s.connect(sys.argv[1]); s.sendall((\"WM_AUTO_LOAD \"+sys.argv[2]+\"\\n\").encode()); print(\"answer\", s.recv(8).decode().strip())' \"$XDG_RUNTIME_DIR/LUMIVEX\" \"${exam}capillaries.bmp\""

settings 0
shoot main ":"
shoot image-results "$autoload" "${exam}density.rst"
settings 1
shoot select-subject "xdotool type NF-"
shoot exams "xdotool type NF-; sleep 0.5; xdotool key alt+v; sleep 1; xdotool key Down"
settings 0
shoot image-measured "xdotool mousemove 400 400" "${exam}measured.cs1"
# Without a window manager nothing has the keyboard: give it to the main window first.
# File > Print Preview by its mnemonics, then the preview window alone.
preview='w=$(xdotool search --sync --onlyvisible --name "^Orvalis" | head -1)
  xdotool windowfocus --sync "$w"
  xdotool key --clearmodifiers alt+f
  sleep 0.5
  xdotool key v
  window=$(xdotool search --sync --onlyvisible --name "Print Preview" | head -1)
  sleep 2'
shoot print-preview "$preview" "${exam}measured.cs1"
# A synthetic nailfold video, looping (Ctrl+L), with the status box (View > Status box) showing its panes.
build/bin/orvalis-cli synth video "$home/nailfold.avi" --frames 90 --width 320 --height 240 --seed 4 --shake 3 >/dev/null
playing='w=$(xdotool search --sync --onlyvisible --name "Orvalis" | head -1)
  xdotool windowfocus --sync "$w"
  xdotool key --clearmodifiers alt+v
  sleep 0.5
  xdotool key b
  sleep 0.5
  xdotool windowfocus --sync "$w"
  xdotool key --clearmodifiers ctrl+l
  sleep 1.3'
shoot video-playing "$playing" "$home/nailfold.avi"
# Camera mode on the synthetic camera (never a patient's picture: it says SYNTHETIC).
mkdir -p "$home/rec"
cat >"$home/orvalis.ini" <<INI
[Settings]
expertmode=1
showdb=0
fgmode=1
database=$home/data/tarn.db
[MainWindow]
DVX1=0
[miravel]
devicename=synthetic
[directories]
recorddir=$home/rec
basename=nail
[Dynamic settings]
direct2disc=0
loop=1
[fgip]
show=1
left=1080
top=520
[fgip1]
show=1
left=1430
top=520
INI
acquisition='w=$(xdotool search --sync --onlyvisible --name "^Orvalis" | head -1)
  xdotool windowfocus --sync "$w"
  xdotool key --clearmodifiers alt+a
  sleep 0.5
  xdotool key l'
shoot live "$acquisition; sleep 10"
shoot live-recording "$acquisition; sleep 6; xdotool key F12; sleep 3"
shoot image-sequence "$acquisition; sleep 3; xdotool windowfocus --sync \$w; xdotool key --clearmodifiers alt+a; sleep 0.5; xdotool key q; sleep 1.5"
settings 0
# A chart of two traces: a range dragged across the middle of the plot.
chart='w=$(xdotool search --sync --onlyvisible --name "^Orvalis" | head -1)
  xdotool mousemove 420 300 mousedown 1 mousemove 500 300 mousemove 560 300 mouseup 1
  xdotool mousemove 700 280
  sleep 0.5'
shoot chart "$chart" "${exam}pulse.zr1"
# The Analysis menu by its mnemonics: Grey level, then Histogram, then the windows tiled.
analysis='w=$(xdotool search --sync --onlyvisible --name "^Orvalis" | head -1)
  xdotool windowfocus --sync "$w"
  xdotool key --clearmodifiers alt+n
  sleep 0.5
  xdotool key Up Up Return
  sleep 1'
tile='xdotool key --clearmodifiers alt+w
  sleep 0.5
  xdotool key t
  sleep 1'
shoot profile "$analysis
  $tile" "${exam}profiled.cs1"
shoot histogram "${analysis/Up Up Return/Up Up Up Return}
  $tile" "${exam}profiled.cs1"
# A line scan of a flowing synthetic capillary, made by the command-line tool.
build/bin/orvalis-cli synth video "$home/flow.avi" --frames 200 --width 320 --height 240 --seed 3 --flow 3 >/dev/null
build/bin/orvalis-cli linescan "$home/flow.avi" --line 86,164,86,84 --save "$home/flow.zrl" >/dev/null
shoot linescan ":" "$home/flow.zrl"
# The same capillary scanned in its video window, from the GUI test under Xvfb, and its printed page.
ORVALIS_SHOTS=$out ORVALIS_SHOT_VIDEO=$home/flow.avi ORVALIS_SHOT_LINE=86,164,86,84 \
  xvfb-run -a -s "-screen 0 1200x680x24" build/bin/test_gui_LineScanViewTest screenshots >/dev/null
echo "$out/linescan-video.png"
rm -f "$out/printed-linescan.pdf"
ORVALIS_SHOTS=$out QT_QPA_PLATFORM=offscreen build/bin/test_gui_LineScanViewTest bothPanesPrintOnOnePage >/dev/null
pdftoppm -r 70 -png -singlefile "$out/printed-linescan.pdf" "$out/printed-linescan"
echo "$out/printed-linescan.png"
# The movement correction windows, from the GUI test under Xvfb.
build/bin/orvalis-cli synth video "$home/shaken.avi" --frames 200 --width 320 --height 240 --seed 5 --shake 6 >/dev/null
ORVALIS_SHOTS=$out ORVALIS_SHOT_VIDEO=$home/shaken.avi xvfb-run -a -s "-screen 0 1000x760x24" \
  build/bin/test_gui_AmcViewTest screenshots >/dev/null
for shot in amc-parameters amc-regions amc-running; do echo "$out/$shot.png"; done
# The printed page of a measured image, from the GUI test's print to PDF.
rm -f "$out/printed-page.pdf"
ORVALIS_SHOTS=$out QT_QPA_PLATFORM=offscreen build/bin/test_gui_ImageViewTest printedPageHasTheHeaderLines >/dev/null
pdftoppm -r 70 -png -singlefile "$out/printed-page.pdf" "$out/printed-page"
echo "$out/printed-page.png"
rm -f "$out/printed-chart.pdf"
ORVALIS_SHOTS=$out QT_QPA_PLATFORM=offscreen build/bin/test_gui_ChartViewTest chartFilesOpenInTheChartWindowAndPrintToPdf >/dev/null
pdftoppm -r 70 -png -singlefile "$out/printed-chart.pdf" "$out/printed-chart"
echo "$out/printed-chart.png"
echo "log:"
tail -n 20 "$home/orvalis.log"
