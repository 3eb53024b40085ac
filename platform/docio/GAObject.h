#pragma once
#include <cstdint>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "GADoc.h"
#include "GBuffer.h"
#include "GName.h"
#include "GString.h"

class GADict;
class GAArray;
class GAStream;

// A key of a PDF dictionary: a name, given as a name, as text, or as an integer. Integer
// keys (the object stores of profiles and action lists) are the names made of the decimal
// text of the number: 100008 is the key /100008.
class GAKey {
public:
    GAKey(const GName& name) : fName(name) {}
    GAKey(const char* name) : fName(name) {}
    GAKey(const std::string& name) : fName(name) {}
    GAKey(long number) : fName(FromInt(number)) {}
    GAKey(int number) : fName(FromInt(number)) {}

    const GName& GetName() const { return fName; }
    // "/Key" as qpdf spells dictionary keys.
    std::string GetPDFKey() const {
        const std::string& name = fName.Str();
        std::string key(name.size() + 1, '/');
        name.copy(&key[1], name.size());
        return key;
    }

    static GName FromInt(long number);
    // The number of an integer key; false (and 0) when the name is not a decimal integer.
    static bool ToInt(const GName& key, long& number);

private:
    GName fName;
};

// Any PDF object of a document. Wraps, never copies, a qpdf object handle: two GAObjects
// made from the same handle see the same object, and a change made through one is seen
// through the other. Copying a GAObject copies the reference.
//
// An object knows its document (GetDoc). Direct objects made for a document (with a
// GADoc argument) belong to it even before they are put into another object. A default-
// constructed GAObject wraps nothing (IsValid false); GAObject::Null() is the PDF null.
class GAObject {
public:
    enum GAObjectType {
        kGAInvalid = 0,
        kGANull = 1,
        kGABoolean = 2,
        kGAInteger = 3,
        kGAReal = 4,
        kGAName = 5,
        kGAString = 6,
        kGAArray = 7,
        kGADict = 8,
        kGAStream = 9,
        kGAOperator = 10,  // only inside content streams
        kGAOther = 11,
    };

    GAObject() = default;
    // Wraps a handle of the given document.
    GAObject(const GADoc& doc, QPDFObjectHandle handle);
    // Wraps a handle; its document is found from the handle's owner (none for new direct objects).
    explicit GAObject(QPDFObjectHandle handle);
    virtual ~GAObject() = default;

    static GAObject Null();

    // True when the object wraps a handle (the PDF null counts as valid).
    bool IsValid() const;
    GAObjectType GetType() const;
    // "null", "boolean", "integer", "real", "name", "string", "array", "dictionary", "stream" …
    static const char* GetTypeName(GAObjectType type);
    const char* GetTypeName() const { return GetTypeName(GetType()); }

    bool IsNull() const {
        const auto t = GetType();
        return t == kGANull || t == kGAInvalid;
    }
    bool IsBoolean() const { return GetType() == kGABoolean; }
    bool IsInteger() const { return GetType() == kGAInteger; }
    bool IsReal() const { return GetType() == kGAReal; }
    bool IsNumber() const {
        const auto t = GetType();
        return t == kGAInteger || t == kGAReal;
    }
    bool IsName() const { return GetType() == kGAName; }
    bool IsString() const { return GetType() == kGAString; }
    bool IsArray() const { return GetType() == kGAArray; }
    bool IsDict() const { return GetType() == kGADict; }
    bool IsStream() const { return GetType() == kGAStream; }

    // Indirect objects have an object number (> 0) and a generation.
    bool IsIndirect() const;
    int GetObjNum() const;
    int GetGenNum() const;

    // The document of the object (an invalid GADoc for a free direct object).
    GADoc GetDoc() const;
    // The wrapped qpdf handle, for code that talks to qpdf directly. A handle is a
    // reference, so a const GAObject still gives access to change the object.
    QPDFObjectHandle& GetHandle() const { return fHandle; }

    // The same object: the same indirect object of the same document, or the same direct
    // object in memory. Two different objects with equal contents are not equal.
    bool IsEqual(const GAObject& other) const;
    // Equal PDF syntax of the objects' contents (streams: dictionaries and raw data).
    bool IsContentEqual(const GAObject& other) const;

    // Values of simple objects. Each raises GException kGAErrTypeMismatch on another type.
    bool GetBoolean() const;
    long GetInteger() const;
    // The value of an integer or real.
    double GetReal() const;
    GName GetName() const;
    // The bytes of a string object.
    GBuffer GetStringBytes() const;
    // A string object as text (PDFDoc encoding, UTF-16BE or UTF-8 with their marks).
    GString GetText() const;

    // The object in PDF syntax (indirect objects inside as references "n g R").
    GBuffer Unparse() const;

    // The object made indirect in its document (an indirect object returns itself).
    GAObject MakeIndirect() const;
    // A deep direct copy of a direct object (indirect objects inside stay references).
    GAObject CopyDirect() const;

protected:
    void RequireType(GAObjectType type) const;
    void MarkDirty() const;
    // Raises kGAErrForeignObject when value is an indirect object of another document
    // than this object's (a document cannot refer to another's objects; copy them with a
    // clone strategy).
    void RequireSameDocument(const GAObject& value) const;

    GADoc fDoc;
    mutable QPDFObjectHandle fHandle;
};

// An object that can be created direct (stored inside its container) or indirect (an
// object of its own, with a number).
class GAPersistentObject : public GAObject {
public:
    enum GAPersistenceType { kDirect = 0, kIndirect = 1 };
    using GAObject::GAObject;
    GAPersistentObject() = default;
    GAPersistentObject(const GAObject& obj) : GAObject(obj) {}

protected:
    // Registers a new object in its document when asked.
    void ApplyPersistence(GAPersistenceType type);
};

class GAName : public GAObject {
public:
    GAName() = default;
    explicit GAName(const GName& name);
    explicit GAName(const GAObject& obj);
    GName GetValue() const { return GetName(); }
};

// Integers and reals. An integer made from a long stays an integer; from a double, a real.
class GANumber : public GAObject {
public:
    GANumber() = default;
    explicit GANumber(long value);
    explicit GANumber(int value) : GANumber(static_cast<long>(value)) {}
    // A real written with up to `decimals` decimal places.
    explicit GANumber(double value, int decimals = 6);
    explicit GANumber(const GAObject& obj);
    double GetValue() const { return GetReal(); }
};

class GABoolean : public GAObject {
public:
    GABoolean() = default;
    explicit GABoolean(bool value);
    explicit GABoolean(const GAObject& obj);
    bool GetValue() const { return GetBoolean(); }
};
