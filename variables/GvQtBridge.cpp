/*
 * Carries texts, names, paths and byte buffers between the base framework and Qt, and keeps a use
 * count on shared QObjects. The path and list versions build on the single-text conversions, so a
 * change to GStringToQString also reaches paths, tables and string pool lookups. Line endings are
 * altered only on the way into Qt; text coming out of Qt keeps its own. The use count is stored on
 * the object itself, so no state is held here.
 */
#include "GvQtBridge.h"

#include <QVariant>

#include "GEncoding.h"
#include "GStringPool.h"

namespace {
const char kSharedRefCountProperty[] = "QVZL:Brenmoor_GZRKSharedObject_RefCount";

// UTF-8 bytes with CR LF and lone CR made LF, read by Qt.
QString Utf8ToQString(std::string bytes) {
    // Skipping the LF after a CR makes the pair one break: a, CR, LF, b, CR, c becomes a, LF, b,
    // LF, c, without an empty line between a and b.
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            out.push_back('\n');
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            out.push_back(bytes[i]);
        }
    }
    return QString::fromUtf8(out.data(), static_cast<int>(out.size()));
}
}  // namespace

GBuffer QStringToGBuffer(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    return GBuffer(utf8.constData(), static_cast<size_t>(utf8.size()));
}

GBuffer QByteArrayToGBuffer(const QByteArray& bytes) {
    return GBuffer(bytes.constData(), static_cast<size_t>(bytes.size()));
}

GString QStringToGString(const QString& text, bool) {
    return GString(QStringToGBuffer(text), GUTF8Encoding::GetInstance());
}

GName QStringToGName(const QString& text) {
    if (text.isNull()) return GName();
    QByteArray utf8 = text.toUtf8();
    return GName(utf8.constData(), static_cast<size_t>(utf8.size()));
}

GPathName QStringToGPathName(const QString& text, bool flag) {
    return GPathName(QStringToGString(text, flag));
}

std::vector<GString> QStringListToGStringTable(const QStringList& list) {
    std::vector<GString> out;
    out.reserve(static_cast<size_t>(list.size()));
    for (const QString& s : list) out.push_back(QStringToGString(s, true));
    return out;
}

std::vector<GPathName> QStringListToGPathNameTable(const QStringList& list) {
    std::vector<GPathName> out;
    out.reserve(static_cast<size_t>(list.size()));
    for (const QString& s : list) out.push_back(QStringToGPathName(s, true));
    return out;
}

QString GStringToQString(const GString& text) {
    return Utf8ToQString(text.GetUTF8());
}

QString GBufferToQString(const GBuffer* bytes) {
    // A null buffer gives an empty text that is not a null QString.
    return bytes ? Utf8ToQString(bytes->Str()) : QString("");
}

QString GPathNameToQString(const GPathName& path) {
    return GStringToQString(path.GetCrossPlatformString());
}

QString GetPoolQString(int32_t id) {
    return GStringToQString(GStringPool::GetInstance().GetString(id));
}

QStringList GetPoolQStringList(int32_t id) {
    // A pooled list is one text per line.
    QStringList out;
    const QString text = GetPoolQString(id);
    // Splitting an empty text would give a list with one empty entry, so an empty pool text is
    // left as an empty list.
    if (!text.isEmpty()) out = text.split('\n');
    return out;
}

QStringList GStringTableToQStringList(const std::vector<GString>& table) {
    QStringList out;
    for (const GString& s : table) out.append(GStringToQString(s));
    return out;
}

QStringList GPathNameTableToQStringList(const std::vector<GPathName>& table) {
    QStringList out;
    for (const GPathName& p : table) out.append(GPathNameToQString(p));
    return out;
}

QByteArray MakeQByteArray(const void* data, size_t size) {
    return QByteArray(static_cast<const char*>(data), static_cast<int>(size));
}

QString GetWrappedPoolQString(int32_t id) {
    return WrapText(GetPoolQString(id));
}

bool IsWrapBreakCharacter(QChar c) {
    return c.isPunct() || c == QChar('\\') || c == QChar('/');
}

// Nothing is broken before column 81. With 85 letters, a blank and a word, the blank in column 86
// becomes the line feed and the first line keeps its 85 letters. Punctuation stays at the end of
// its line, and a run with neither stays whole.
QString WrapText(const QString& input) {
    QString text = input.trimmed();
    int column = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QChar('\r')) {
            // Removing the CR moves the LF to index i, so the test below finds a line feed in both
            // cases and restarts the column.
            if (i + 1 < text.size() && text[i + 1] == QChar('\n'))
                text.remove(i, 1);
            else
                text[i] = QChar('\n');
        }
        if (text[i] == QChar('\n')) {
            column = 0;
            continue;
        }
        if (++column <= 80) continue;
        if (text[i].isSpace()) {
            text[i] = QChar('\n');
            column = 0;
        } else if (IsWrapBreakCharacter(text[i])) {
            text.insert(i + 1, QChar('\n'));
            ++i;  // continue after the inserted line feed
            column = 0;
        }
    }
    return text;
}

unsigned GetSharedObjectRefCount(const QObject* object) {
    if (!object) return 0;
    bool ok = false;
    unsigned count = object->property(kSharedRefCountProperty).toUInt(&ok);
    // An object that never got the property reads as 0.
    return ok ? count : 0;
}

bool HasSharedObjectRefCount(const QObject* object) {
    return GetSharedObjectRefCount(object) != 0;
}

void SetSharedObjectRefCount(QObject* object, unsigned count) {
    if (object) object->setProperty(kSharedRefCountProperty, QVariant(count));
}

void AddSharedObjectRefs(QObject* object, unsigned n) {
    if (object) SetSharedObjectRefCount(object, GetSharedObjectRefCount(object) + n);
}

void ReleaseSharedObjectRefs(QObject* object, unsigned n) {
    if (!object) return;
    unsigned count = GetSharedObjectRefCount(object);
    // With a count of 3, releasing 1 stores 2; with a count of 1 it deletes the object. An object
    // without a count is deleted as well, so the caller must not use the pointer afterwards unless
    // it knows of other uses.
    if (n < count)
        SetSharedObjectRefCount(object, count - n);
    else
        delete object;
}
