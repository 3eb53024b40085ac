/*
 * Records where an exception was raised, prints it, and packs it so that it can be raised again in
 * another process.
 */
#include "QX_EException.h"

QX_DEFINE_CLASS(QX_EException, QX_TObject)
QX_DEFINE_CLASS(QX_EIllegalCast, QX_EException)
QX_DEFINE_CLASS(QX_ENoSuchKey, QX_EException)

QX_EException& QX_EException::PrepareForThrow(const char* file, int line) {
    std::string f = file ? file : "";
    // Keeps just the file name, with either separator: "src/qx/Loc.cpp" becomes "Loc.cpp". A null
    // file becomes "".
    size_t slash = f.find_last_of("/\\");
    fFile = slash == std::string::npos ? f : f.substr(slash + 1);
    fLine = line;
    return *this;
}

std::string QX_EException::Print() const {
    std::string out = GetClassName() + ": " + fText.Get8Bit();
    // Argument and place are left out when unset; in full it reads "Class: text (argument)
    // [Loc.cpp:12]".
    if (fArgument.HasValue()) out += " (" + fArgument.Print() + ")";
    if (!fFile.empty()) out += " [" + fFile + ":" + std::to_string(fLine) + "]";
    return out;
}

// Writes the fields without names, so Unpack must read them in exactly this order; change both
// together.
void QX_EException::Pack(QX_TPacker& packer) const {
    packer.PutBytes(fText.Get8Bit());
    packer.PutObject(fArgument.Get());
    packer.PutBytes(fFile);
    packer.PutInt32(fLine);
}

void QX_EException::Unpack(QX_TUnpacker& unpacker) {
    fText = QX_TString(unpacker.GetBytes());
    fArgument = QX_TAny(unpacker.GetObject());
    fFile = unpacker.GetBytes();
    fLine = unpacker.GetInt32();
}
