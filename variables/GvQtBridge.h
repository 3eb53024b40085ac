#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include "GBuffer.h"
#include "GName.h"
#include "GPathName.h"
#include "GString.h"

// Conversions between the base framework's texts and Qt's, always through UTF-8.
// Texts going into Qt get their line endings normalised to single line feeds.

GBuffer QStringToGBuffer(const QString& text);
GBuffer QByteArrayToGBuffer(const QByteArray& bytes);
GString QStringToGString(const QString& text, bool flag = true);
// A null QString gives the null (empty) name as well; Qt's null/empty distinction is kept
// by the caller where it matters.
GName QStringToGName(const QString& text);
GPathName QStringToGPathName(const QString& text, bool flag = true);
std::vector<GString> QStringListToGStringTable(const QStringList& list);
std::vector<GPathName> QStringListToGPathNameTable(const QStringList& list);

QString GStringToQString(const GString& text);
QString GBufferToQString(const GBuffer* bytes);
QString GPathNameToQString(const GPathName& path);
QString GetPoolQString(int32_t id);
QStringList GetPoolQStringList(int32_t id);
QStringList GStringTableToQStringList(const std::vector<GString>& table);
QStringList GPathNameTableToQStringList(const std::vector<GPathName>& table);
QByteArray MakeQByteArray(const void* data, size_t size);
QString GetWrappedPoolQString(int32_t id);

// Breaks lines longer than 80 characters at the first blank or punctuation after column 80.
QString WrapText(const QString& text);
bool IsWrapBreakCharacter(QChar c);

// The use count by which several modules share one object (the Qt core application):
// a dynamic property "QVZL:Brenmoor_GZRKSharedObject_RefCount". All accept null.
unsigned GetSharedObjectRefCount(const QObject* object);
bool HasSharedObjectRefCount(const QObject* object);
void SetSharedObjectRefCount(QObject* object, unsigned count);
void AddSharedObjectRefs(QObject* object, unsigned n);
// Lowers the count by n, or deletes the object when the count does not exceed n.
void ReleaseSharedObjectRefs(QObject* object, unsigned n);
