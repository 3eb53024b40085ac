#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "GOVStandardCheck.h"

class GOColorSpaceResource;
class GOContentObject;
class GOVRunScope;
class GrRecordConfiguration;

// Checks of the DeviceN colour spaces that selected objects paint with (fill, stroke, image
// samples and shadings; also as the base of an Indexed space or a pattern, and the spaces of
// shading patterns). Each space is examined once per run, at its first use; every problem
// is a finding on that object logging "ColorSpace" (the space's short name) and "Detail".
// Findings mark the shared status flag of the standard's checks.

// The DeviceN spaces an object paints with, each once.
std::vector<std::shared_ptr<GOColorSpaceResource>> GOVDeviceNSpacesOf(const GOContentObject& object,
                                                                    GOVRunScope* scope = nullptr);

// The common part: the walk over the painted DeviceN spaces and the findings' logging.
class GOVDeviceNSpaceCheck : public GOVStandardContentCheck {
public:
    struct Problem {
        int32_t message;
        std::string detail;
    };

    void StartProcessing() override { fSeen.clear(); }
    void LogConfiguration() override;
    void Visit(GOContentObject& object) override;

    // The problems of one DeviceN space array ([/DeviceN names alternate tint attributes]).
    virtual std::vector<Problem> Examine(QPDFObjectHandle space) const = 0;

protected:
    GOVDeviceNSpaceCheck(long id, long titleID, std::vector<int32_t> messages)
        : GOVStandardContentCheck(id, titleID), fMessages(std::move(messages)) {}

private:
    std::vector<int32_t> fMessages;
    std::vector<GrRecordConfiguration*> fConfigurations;
    std::set<std::string> fSeen;
};

// Spot colorants of DeviceN and NChannel spaces: each colorant that is no process colorant
// (not a /Process component, nor Cyan, Magenta, Yellow, Black or None) has an entry in the
// attributes' /Colorants dictionary; each entry is a Separation space of that colorant; the
// space has at most the given number of colorants (32 in PDF 1.5 and later, 8 before).
class GOVCheckDeviceNColorants : public GOVDeviceNSpaceCheck {
public:
    explicit GOVCheckDeviceNColorants(long maxColorants = 32);
    GOV_DECLARE_SETTINGS_VISITOR(GOVCheckDeviceNColorants)
    long GetMaxColorants() const { return fMaxColorants; }
    std::vector<Problem> Examine(QPDFObjectHandle space) const override;

private:
    long fMaxColorants;
};

// The process colour space of DeviceN attributes: an NChannel space that uses CMYK process
// colorants has a /Process dictionary; /Process has /ColorSpace (a device or CIE-based space)
// and /Components, distinct names as many as the space has components.
class GOVCheckDeviceNProcessCS : public GOVDeviceNSpaceCheck {
public:
    GOVCheckDeviceNProcessCS();
    GOV_DECLARE_CLONE(GOVCheckDeviceNProcessCS)
    std::vector<Problem> Examine(QPDFObjectHandle space) const override;
};

// The entries of DeviceN attributes dictionaries, for the spaces of one type (DeviceNType:
// 0 every DeviceN space, 1 DeviceN spaces that are not NChannel, 2 NChannel spaces) and the
// entries of the Attribute mask: 1 /Subtype (DeviceN or NChannel), 2 /Colorants (a
// dictionary), 4 /Process (a dictionary), 8 /MixingHints (a dictionary), 16 /Solidities of
// the mixing hints (a dictionary), 32 /DotGain of the mixing hints (a dictionary whose keys
// are colorants of the space or Default and whose values are functions of one input and
// one output).
class GOVCheckDeviceNAttr : public GOVDeviceNSpaceCheck {
public:
    enum DeviceNType : long { kAnyDeviceN = 0, kPlainDeviceN = 1, kNChannel = 2 };
    enum Attribute : long {
        kSubtype = 1,
        kColorants = 2,
        kProcess = 4,
        kMixingHints = 8,
        kSolidities = 16,
        kDotGain = 32,
    };

    GOVCheckDeviceNAttr(DeviceNType type = kAnyDeviceN, Attribute attributes = Attribute(63));
    GOV_DECLARE_SETTINGS_VISITOR(GOVCheckDeviceNAttr)
    DeviceNType GetDeviceNType() const { return fType; }
    Attribute GetAttributes() const { return fAttributes; }
    std::vector<Problem> Examine(QPDFObjectHandle space) const override;

private:
    DeviceNType fType;
    Attribute fAttributes;
};

// The /Solidities of DeviceN mixing hints: a dictionary whose keys are colorants of the
// space (or Default) and whose values are numbers from 0 to 1.
class GOVCheckSolidities : public GOVDeviceNSpaceCheck {
public:
    GOVCheckSolidities();
    GOV_DECLARE_CLONE(GOVCheckSolidities)
    std::vector<Problem> Examine(QPDFObjectHandle space) const override;
};

// The /PrintingOrder of DeviceN mixing hints: present when the hints give /Solidities, an
// array of names that holds every colorant of the space (None aside) and no name twice.
class GOVCheckPrintingOrder : public GOVDeviceNSpaceCheck {
public:
    GOVCheckPrintingOrder();
    GOV_DECLARE_CLONE(GOVCheckPrintingOrder)
    std::vector<Problem> Examine(QPDFObjectHandle space) const override;
};

// NChannel spaces (DeviceN whose attributes' /Subtype is NChannel), for standards whose PDF
// version does not know them; GOVChangeRemoveNChannel makes them plain DeviceN.
class GOVCheckNChannel : public GOVDeviceNSpaceCheck {
public:
    GOVCheckNChannel();
    GOV_DECLARE_CLONE(GOVCheckNChannel)
    std::vector<Problem> Examine(QPDFObjectHandle space) const override;
};
