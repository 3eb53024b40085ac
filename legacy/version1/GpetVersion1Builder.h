#pragma once

class GmProfile;
class GOVTable;

// Turns a version-1 profile into visitors appended straight to the table, in the fixed
// order of its steps: document and pages, PostScript, fonts and text, then colour, rendering
// intent, spot colours, ink and transfer settings, images, OPI, paths and annotations. The
// builder reports nothing back: keys outside their kind build nothing. No profile: nothing.
void BuildVersion1Visitors(GOVTable& table, GmProfile* profile);

// The two halves of BuildVersion1Visitors, in its order.
void AddVersion1DocumentAndTextVisitors(GOVTable& table, const GmProfile& profile);
void AddVersion1ColourAndObjectVisitors(GOVTable& table, const GmProfile& profile);
