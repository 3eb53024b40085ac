#pragma once
#include "GBuffer.h"

class GrReportDatabase;

// The byte form of a findings database, the same in a file and in a PDF stream:
//
//   "TVXFDB\r\n"  magic (8 bytes)
//   u32           format version (3; version 2 is read as well)
//   u32           next configuration number, u8 logging finished
//   slices        u32 count; each: i32 id, text path, u32 page count; each page:
//                 i32 index, bytes signature, u32 count + i32 annotation subtypes
//   configs       u32 count; each: u32 number, i32 warning level, u8 sign-off allowed,
//                 i32 string id, u8 has override + text override, named values (constants),
//                 names (variables), names (grouping), u8 group by page
//   logs          u32 count; each: u32 configuration index, i32 slice id, object id,
//                 i32 page, u8 has box + 4 f64 box, i32 report context, named values
//
// Integers are little-endian; texts are UTF-8 with a u32 byte count; names are bytes
// with a u32 count. A value is an i32 type (GrValue::Type) and its payload; an object id
// an i32 type (GrObjectID::Type) and its fields. Reading checks every count against the
// bytes left and nests lists at most 16 deep, so damaged or hostile bytes give an error,
// never a large allocation. A colour space (value type 10) is: name family, i32 components,
// text name, name alternate family, u32 count + texts colorants, i32 family code, i32 highest
// index, then u32 count + f64 numbers for white point, black point, gamma, matrix and range;
// from version 3 also the CMYK alternate (u32 count + f64), texts alternate name and ICC
// space name, and u32 count + colour spaces of the colorants.
class GrRDBStorage {
public:
    static constexpr uint32_t kFormatVersion = 3;
    static GBuffer Write(const GrReportDatabase& database);
    // Fills an empty database; raises GException (kGErrBadFormat) for bytes that are not one.
    static void Read(GrReportDatabase& database, const GBuffer& bytes);
};
