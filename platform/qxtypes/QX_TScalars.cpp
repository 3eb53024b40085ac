/*
 * Registers the scalar classes; a byte block prints only its size.
 */
#include "QX_TScalars.h"

QX_DEFINE_CLASS(QX_TBool, QX_TObject)
QX_DEFINE_CLASS(QX_TInt32, QX_TObject)
QX_DEFINE_CLASS(QX_TDataBlock, QX_TObject)

std::string QX_TDataBlock::Print() const {
    return "<" + std::to_string(fBytes.size()) + " bytes>";
}
