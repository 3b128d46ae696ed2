/*
 * Keeps the list of document types and picks one for a document class name or a file path. Each
 * type pairs a document class and a view class with a newline-separated string of title, names,
 * filter and extension. registerAll replaces the whole list, so it must run before find, findAll
 * or forFile return anything. Those three return pointers into the vector, which a later
 * registerAll or clear invalidates. OpenFileFilter is the File > Open filter, written as
 * name|patterns| pairs and ending with ||.
 */
#include "app/DocTemplates.h"

#include <algorithm>
#include <cctype>

const char* const OpenFileFilter =
    "ZR files|*.cs1;*.dcs;*.zr1;*.rst;*.zrl;*.zrfcf;*.zrxy;*.avi|Images (*.cs1)|*.cs1|Videos "
    "(*.dcs)|*.dcs|AVI "
    "Videos (*.avi)|*.avi|Charts (*.zr1)|*.zr1|Results (*.rst)|*.rst|Linescans (*.zrl)|*.zrl|FCF "
    "(*.zrfcf)|*.zrfcf|XY charts (*.zrxy)|*.zrxy|All files (*.*)|*.*||";

// Skips f newlines to reach field number f, then takes the text up to the next newline or the end.
// Example: for the image string, FilterExt (4) skips four newlines and returns ".cs1", while
// WindowTitle is the empty text before the first newline. A field past the last newline comes back
// empty.
std::string DocTemplate::field(Field f) const {
    size_t start = 0;
    for (int i = 0; i < int(f); ++i) {
        start = strings.find('\n', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    size_t end = strings.find('\n', start);
    return strings.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void DocTemplates::registerAll(bool fgMode, bool dvx1Present) {
    // This string and the linescan one are each shared by two entries, so a change here alters
    // both types.
    const std::string video = "\nVideo\nVideo\nVideos (*.dcs)\n.dcs\nOrvalis.Video\nOrvalis Video Document";
    const std::string linescan =
        "\nLinescan\nLinescan\nLinescans (*.zrl)\n.zrl\nOrvalis.linescan\nOrvalisLinescan  Document";
    templates_ = {
        {10002,
         "ZBasicDoc",
         "ZBasicView",
         "\nImage\nImage\nImages (*.cs1)\n.cs1\nOrvalis.Image\nOrvalis Document",
         true,
         {}},
        {10005, "ZBasicfgDoc", "ZBasicfgView", "\nVideo\n\nFrozen Video (*.cs1)\n.cs1\n\n", fgMode != 0, {}},
        {10021, "CDidoRedDoc", "CDidoRedView", video, true, {}},
        {10021, "ZRcytoDoc", "ZRcytoView", video, true, {}},
        {10024,
         "CReviewDoc",
         "CReView",
         "\nChart\nChart\nChart files (*.zr1)\n.zr1\nZR.chart\nZR chart\n",
         true,
         {}},
        {10015,
         "ZliveChartDoc",
         "ZliveChartView",
         "\nProfile\n\nGrey Level Profiles (*.zr1)\n.zr1\n",
         true,
         {}},
        {10023,
         "CResultDoc",
         "CResultView",
         "\nResults\n\nResults (*.rst)\n.rst\nZR.results\nZR Results\n",
         true,
         {}},
        {10020,
         "xychartdoc",
         "xychartvw",
         "\nXY Chart\nXYChart\nXY Chart files (*.zrxy)\n.zrxy\nZR.chart\nZR XY chart\n",
         true,
         {}},
        {10009, "ZDimDoc", "ZDimView", "\nDimension List\n\ncsv files (*.csv)\n.csv\n", true, {}},
        {10003, "Cdvx1Doc", "Cdvx1View", "\nDVX Input\n\nCharts (*.zr1)\n.zr1\n\n\n", dvx1Present, {}},
        {10016, "ZlineScanBaseDoc", "ZlineScanBaseView", linescan, true, {}},
        // Kept for other parts to open line scans through, but never offered for files.
        {10016, "ZlineScanDoc", "ZlineScanView", linescan, false, {}},
        {10013,
         "fcfdoc",
         "fcfview",
         "\nFCF\nFCF\nFCF images (*.zrfcf)\n.zrfcf\nOrvalis.FCF\nOrvalis FCF  Document",
         true,
         {}},
        {10001, "CDidoRedDoc", "CDidoRedView", "\nAVI Video\n\nAVI videos (*.avi)\n.avi\n\n\n", true, {}},
    };
}

DocTemplate* DocTemplates::find(const std::string& documentClass) {
    auto it = std::find_if(templates_.begin(), templates_.end(),
                           [&](const DocTemplate& t) { return t.documentClass == documentClass; });
    return it == templates_.end() ? nullptr : &*it;
}

std::vector<DocTemplate*> DocTemplates::findAll(const std::string& documentClass) {
    std::vector<DocTemplate*> found;
    for (DocTemplate& t : templates_)
        if (t.documentClass == documentClass) found.push_back(&t);
    return found;
}

// Only a dot after the last slash counts, so a path like dir.v2/file returns null. The extension
// is lowercased, so Scan.DCS matches ".dcs". Unregistered types are skipped, and the first match
// in list order wins: ".cs1" goes to ZBasicDoc ahead of the frozen-video type, and ".dcs" goes to
// CDidoRedDoc ahead of ZRcytoDoc.
DocTemplate* DocTemplates::forFile(const std::string& path) {
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // These picture extensions have no template of their own and are sent to ZBasicDoc even if it
    // is unregistered; find returns null only when the list is empty.
    if (ext == ".bmp" || ext == ".tif" || ext == ".tiff" || ext == ".zrg") return find("ZBasicDoc");
    for (DocTemplate& t : templates_)
        if (t.registered && t.field(DocTemplate::FilterExt) == ext) return &t;
    return nullptr;
}
