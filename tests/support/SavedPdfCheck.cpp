#include "SavedPdfCheck.h"

#include "GADocSaveParams.h"
#include "ProcessSupport.h"

bool QpdfCheckPasses(const std::filesystem::path& file)
{
    if (!HasTestTool("qpdf")) return true;
    return RunTestCommand("qpdf --check " + ShellQuote(file.string()) + " >/dev/null 2>&1; echo $?").output == "0\n";
}

GADoc SaveAndOpenAgain(const GADoc& doc, const std::filesystem::path& path, long saveMode)
{
    doc.Save(GADocSaveParams(saveMode, GPathName(path)));
    return GADoc(GPathName(path));
}
