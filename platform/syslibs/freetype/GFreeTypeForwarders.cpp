#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H
#include FT_FONT_FORMATS_H
#include FT_SFNT_NAMES_H
#include FT_CID_H
#include FT_TRUETYPE_TABLES_H
#include FT_TYPE1_TABLES_H

#include "GSystemLibrary.h"

// Loaded at the first call, not linked in: its version is the loaded library's.
bool GFreeTypeLinkedVersion(int&, int&, int&) { return false; }

// The FreeType functions the platform calls (fonts: embedded programs, names, glyphs, outlines).
GSYS_FORWARD(GFreeTypeLibrary(), FT_Error, FT_Done_Face, (FT_Face face), (face))
GSYS_FORWARD(GFreeTypeLibrary(), FT_Error, FT_Done_FreeType, (FT_Library library), (library))
GSYS_FORWARD(GFreeTypeLibrary(), FT_Error, FT_Get_Advance,
             (FT_Face face, FT_UInt gindex, FT_Int32 load_flags, FT_Fixed* padvance), (face, gindex, load_flags, padvance))
GSYS_FORWARD(GFreeTypeLibrary(), FT_Error, FT_Get_CID_From_Glyph_Index,
             (FT_Face face, FT_UInt glyph_index, FT_UInt* cid), (face, glyph_index, cid))
GSYS_FORWARD(GFreeTypeLibrary(), FT_Error, FT_Get_CID_Is_Internally_CID_Keyed, (FT_Face face, FT_Bool* is_cid),
             (face, is_cid))
GSYS_FORWARD(GFreeTypeLibrary(), FT_UInt, FT_Get_Char_Index, (FT_Face face, FT_ULong charcode), (face, charcode))
GSYS_FORWARD(GFreeTypeLibrary(), FT_ULong, FT_Get_First_Char, (FT_Face face, FT_UInt* agindex), (face, agindex))
GSYS_FORWARD(GFreeTypeLibrary(), const char*, FT_Get_Font_Format, (FT_Face face), (face))
GSYS_FORWARD(GFreeTypeLibrary(), FT_Error, FT_Get_Glyph_Name,
             (FT_Face face, FT_UInt glyph_index, FT_Pointer buffer, FT_UInt buffer_max),
             (face, glyph_index, buffer, buffer_max))
GSYS_FORWARD(GFreeTypeLibrary(), FT_UInt, FT_Get_Name_Index, (FT_Face face, const FT_String* glyph_name),
             (face, glyph_name))
GSYS_FORWARD(GFreeTypeLibrary(), FT_ULong, FT_Get_Next_Char, (FT_Face face, FT_ULong char_code, FT_UInt* agindex),
             (face, char_code, agindex))
GSYS_FORWARD(GFreeTypeLibrary(), FT_Error, FT_Get_PS_Font_Info, (FT_Face face, PS_FontInfo afont_info),
             (face, afont_info))
GSYS_FORWARD(GFreeTypeLibrary(), const char*, FT_Get_Postscript_Name, (FT_Face face), (face))
GSYS_FORWARD(GFreeTypeLibrary(), FT_Error, FT_Get_Sfnt_Name, (FT_Face face, FT_UInt idx, FT_SfntName* aname),
             (face, idx, aname))
GSYS_FORWARD(GFreeTypeLibrary(), FT_UInt, FT_Get_Sfnt_Name_Count, (FT_Face face), (face))
GSYS_FORWARD(GFreeTypeLibrary(), void*, FT_Get_Sfnt_Table, (FT_Face face, FT_Sfnt_Tag tag), (face, tag))
GSYS_FORWARD(GFreeTypeLibrary(), FT_Error, FT_Init_FreeType, (FT_Library * alibrary), (alibrary))
GSYS_FORWARD(GFreeTypeLibrary(), void, FT_Library_Version,
             (FT_Library library, FT_Int* amajor, FT_Int* aminor, FT_Int* apatch), (library, amajor, aminor, apatch))
GSYS_FORWARD(GFreeTypeLibrary(), FT_Error, FT_Load_Glyph, (FT_Face face, FT_UInt glyph_index, FT_Int32 load_flags),
             (face, glyph_index, load_flags))
GSYS_FORWARD(GFreeTypeLibrary(), FT_Error, FT_New_Face,
             (FT_Library library, const char* filepathname, FT_Long face_index, FT_Face* aface),
             (library, filepathname, face_index, aface))
GSYS_FORWARD(GFreeTypeLibrary(), FT_Error, FT_New_Memory_Face,
             (FT_Library library, const FT_Byte* file_base, FT_Long file_size, FT_Long face_index, FT_Face* aface),
             (library, file_base, file_size, face_index, aface))
GSYS_FORWARD(GFreeTypeLibrary(), FT_Error, FT_Outline_Decompose,
             (FT_Outline * outline, const FT_Outline_Funcs* func_interface, void* user),
             (outline, func_interface, user))
GSYS_FORWARD(GFreeTypeLibrary(), FT_Error, FT_Set_Charmap, (FT_Face face, FT_CharMap charmap), (face, charmap))
