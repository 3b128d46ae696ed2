#include "gui/acquisition/CDynaRecView.h"

CDynaRecView::CDynaRecView(std::unique_ptr<CDynaRecDoc> doc, QWidget* parent)
    : CDidoRedView(std::unique_ptr<CDidoRedDoc>(doc.get()), parent), recorder_(doc.release()) {
    setObjectName("CDynaRecView");
}

ZRcytoView* ZRcytoView::open(const std::string& path) {
    auto doc = std::make_unique<ZRcytoDoc>();
    if (path.empty() ? !doc->OnNewDocument() : !doc->OnOpenDocument(path)) return nullptr;
    if (path.empty()) doc->SetTitle("Video");
    return new ZRcytoView(std::move(doc));
}
