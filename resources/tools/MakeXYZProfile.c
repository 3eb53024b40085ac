/* Writes the XYZ identity ICC profile that the engine loads at start. */
#include <lcms2.h>
#include <stdio.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUTPUT.icc\n", argv[0]);
        return 2;
    }
    cmsHPROFILE profile = cmsCreateXYZProfile();
    if (!profile) return 1;
    cmsMLU* description = cmsMLUalloc(NULL, 1);
    cmsMLUsetASCII(description, "en", "US", "Brenmoor XYZ Profile");
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
    cmsMLUfree(description);
    int ok = cmsSaveProfileToFile(profile, argv[1]);
    cmsCloseProfile(profile);
    return ok ? 0 : 1;
}
