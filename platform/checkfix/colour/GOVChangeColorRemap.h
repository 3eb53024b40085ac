#pragma once
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "GContainers.h"
#include "GOVColorRemapData.h"
#include "GOVFamilies.h"

class GOElement;
class GOImageXObject;
class GOVColorRemapConverter;
class GrRecordConfiguration;

// Remaps the colours of the selected objects through an ordered table of remap entries
// (GOVColorRemapData.h says what an entry takes and what it makes of a colour).
//
// Content colours: the fill and stroke colours of the graphic state of every painted
// object, in page contents and inside forms (their streams are written again). Only the
// colours an object paints with are reported (fill of filled paths, of text drawn with fill
// and of image masks; stroke of stroked paths and of text drawn with stroke); the others
// are remapped without a report, and left alone when they cannot be. The appearance
// streams of the selected annotations (every kind and state) are remapped in the same
// way, reported once per annotation. Shadings (drawn with sh or as shading patterns) whose
// colour space the table converts, in the way it converts images, get the target space and
// their function sampled anew in it (256 samples, 32 x 32 for function-based shadings);
// shadings with colours at their vertices are failures. Coloured tiling patterns have their
// content remapped like a form. Colours in pattern spaces themselves are taken by no entry.
// Images (convert state 2): an image XObject whose colour space the table converts gets its
// samples converted (1, 2, 4, 8 or 16 bits per component; the image is written with 8 bits,
// with Flate and without /Decode) or, for Indexed images, its lookup table converted; an
// image placed several times is converted once. Inline images, images with colour-key masks
// and targets that images cannot have are failures.
//
// Each changed object is logged with "ColorSpace" (its colour spaces before) and
// "NewColorSpace"; what cannot be converted is logged as a failure with "Reason" and left
// as it was.
//
// The visitor keeps its own copies of the entries: the caller may delete its table right
// after construction.
class GOVChangeColorRemap : public GOVDefaultChange {
public:
    // 1 remaps the colours of content objects only; 2 converts images as well.
    enum ConvertState : long { kConvertContentColors = 1, kConvertContentAndImages = 2 };

    GOVChangeColorRemap();
    GOVChangeColorRemap(const GTable<GOVColorRemapData*>& table, ConvertState state);
    GOVChangeColorRemap(const GOVChangeColorRemap& other);
    ~GOVChangeColorRemap() override;
    GOV_DECLARE_CLONE(GOVChangeColorRemap)

    const std::vector<GOVColorRemapData>& GetEntries() const { return fEntries; }
    ConvertState GetConvertState() const { return fState; }

    void StartProcessing() override;
    void StopProcessing() override;
    void LogConfiguration() override;
    bool WantsAnnotations() const override { return true; }
    void Visit(GOContentObject& object) override;
    void Visit(GOAnnotation& annotation) override;

protected:
    // For visitors that are a colour remap over a table of their own.
    GOVChangeColorRemap(long id, long titleStringID, const GTable<GOVColorRemapData*>& table, ConvertState state);
    void SetEntries(std::vector<GOVColorRemapData> entries, ConvertState state) {
        fEntries = std::move(entries);
        fState = state;
    }
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;

private:
    // What one object (or annotation) had changed: the spaces before and after of what
    // it paints with, and whether anything changed at all.
    struct ChangedSpaces {
        GString before, after;
        bool reported = false;
        bool any = false;
        void Add(const GString& from, const GString& to);
    };

    // Whether the object lies in a form that an earlier page already remapped.
    bool InFormOfEarlierPage(const GOContentObject& object);
    void RemapObject(GOContentObject& object, ChangedSpaces& changed);
    void RemapElement(GOElement& element, ChangedSpaces& changed);
    void RemapImage(GOImageXObject& image, ChangedSpaces& changed);
    // Shading and coloured tiling patterns of a colour the object paints with.
    void RemapPattern(const GOElement& element, const GOColorSpec& color, ChangedSpaces& changed);
    // Whether the content of the element holds the pattern's cell as read with it.
    static bool CellReadWithContent(const GOElement& element, QPDFObjectHandle pattern);
    // A content of its own (appearance stream, tiling pattern), read, remapped and written.
    void RemapContentStream(QPDFObjectHandle stream, ChangedSpaces& changed);
    // A shading's colour space and function (sampled anew in the target space).
    void RemapShading(QPDFObjectHandle shading, ChangedSpaces& changed);
    QPDF* OwnerOf(QPDFObjectHandle object) const;
    void Fail(const GString& reason);
    // Runs one remapping step; an error it meets is logged as a failure.
    template <class Step>
    void FailOnError(Step step);
    void LogChanged(const ChangedSpaces& changed);

    std::vector<GOVColorRemapData> fEntries;
    ConvertState fState;
    // Run state (not copied).
    std::unique_ptr<GOVColorRemapConverter> fContentConverter, fImageConverter;
    std::set<QPDFObjGen> fDoneImages;
    std::set<QPDFObjGen> fDoneStreams;      // appearance and pattern contents, shadings
    std::map<QPDFObjGen, long> fFormPages;  // form stream -> the page it was remapped on
    GrRecordConfiguration* fFailure = nullptr;
};
