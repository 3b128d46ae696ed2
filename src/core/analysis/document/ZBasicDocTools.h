#pragma once
// The mouse tools acting on an image document: the document's current list,
// its Dustmask list, ROI, origin and crosshair.

#include "core/analysis/document/ZBasicDoc.h"
#include "core/analysis/view/ImageTools.h"

#include <functional>

class ZBasicDocTools : public ImageToolTarget {
public:
    explicit ZBasicDocTools(ZBasicDoc& doc) : doc_(doc) {}

    CDimList& toolList() override { return doc_.currentDimList(); }
    int toolListIndex() const override { return doc_.currentList; }
    CDimList& dustMaskList() override { return doc_.lists[ZBasicDoc::DustmaskList]; }
    DimRect roi() const override { return doc_.roi; }
    void setRoi(const DimRect& rect) override {
        // Drags and moves past the edge keep only the part on the image.
        doc_.roi = doc_.clippedToImage(rect);
        doc_.SetModifiedFlag();
    }
    bool roundRoi() const override { return doc_.roiIsRound(); }
    void setOrigin(DimPoint point) override {
        doc_.origin = point;
        doc_.SetModifiedFlag();
    }
    void setTarget(DimPoint point) override {
        doc_.SetTarget(point);
        doc_.showTarget = 1;
    }
    void startTrace(DimPoint point) override {
        if (onTrace) onTrace(point);
    }
    void dimensionsChanged(CDimList& list, int index) override {
        doc_.SetModifiedFlag();
        if (onDimensions) onDimensions(list, index);
    }
    void overlaysChanged() override {
        if (onOverlays) onOverlays();
    }

    std::function<void(DimPoint)> onTrace;
    std::function<void(CDimList&, int)> onDimensions;
    std::function<void()> onOverlays;

private:
    ZBasicDoc& doc_;
};
