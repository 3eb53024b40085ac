/*
 * Holds text constants only, so that the code for settings and the code for the PDF can share one
 * spelling of each name. Changing a text changes a file format: settings files and report copies
 * already written carry the old one and would no longer match. The pointers are private to each
 * source file that includes them, so equal texts may have different addresses.
 */
#pragma once

// Names used by the annotated report: the sections, keys and value texts of its settings
// file, and the PDF names and keys it writes into the report copy. Values are compared by
// content.
namespace GrAnnotatedKeys {

// Settings file: sections.
constexpr const char* kReport = "TarvexReport";
constexpr const char* kSettings = "AnnotatedReportSettings";

// "TarvexReport".
constexpr const char* kReportLayoutName = "ReportLayoutName";
constexpr const char* kReportLayoutType = "ReportLayoutType";
constexpr const char* kReportLayoutVersion = "ReportLayoutVersion";
constexpr const char* kAnnotatedReport = "AnnotatedReport";  // the layout type of a settings file

// "AnnotatedReportSettings".
constexpr const char* kBookmarksView = "BookmarksView";
constexpr const char* kTransparencyColor = "TransparencyColor";
constexpr const char* kAddSummaryAnnotation = "AddSummaryAnnotation";
constexpr const char* kInitiallyOpenSummaryAnnotation = "InitiallyOpenSummaryAnnotation";
constexpr const char* kSummaryAnnotationColor = "SummaryAnnotationColor";
constexpr const char* kSummaryAnnotationIconPathName = "SummaryAnnotationIconPathName";
constexpr const char* kSummaryAnnotationIconPageIndex = "SummaryAnnotationIconPageIndex";
constexpr const char* kViewingOnly = "ViewingOnly";
// Takes effect only together with a report password that is not empty; NeedsSecurityChange asks
// for both.
constexpr const char* kChangeSecurity = "ChangeSecurity";
constexpr const char* kSecurity = "Security";
constexpr const char* kReportPassword = "ReportPassword";
constexpr const char* kMustAddURI = "MustAddURI";
constexpr const char* kURIDescription = "URIDescription";
constexpr const char* kURI = "URI";
constexpr const char* kMustResample = "MustResample";
constexpr const char* kResampleMethod = "ResampleMethod";
constexpr const char* kNewDPI = "NewDPI";
// When this is off, the resampling visitor gets a threshold of 0 and the stored threshold is not
// used.
constexpr const char* kThresholdEnabled = "ThresholdEnabled";
constexpr const char* kThreshold = "Threshold";
constexpr const char* kMustConvertToRGB = "MustConvertToRGB";
constexpr const char* kMustScaleLargePages = "MustScaleLargePages";
constexpr const char* kMaximumPageWidth = "MaximumPageWidth";
constexpr const char* kMaximumPageHeight = "MaximumPageHeight";
// Acts only beside resampling, RGB conversion or page scaling; with all three off,
// ApplyViewingOnlyPageChanges returns before it looks at this.
constexpr const char* kMustApplyPageScalingFactor = "MustApplyPageScalingFactor";
constexpr const char* kCertifiedReportSave = "CertifiedReportSave";
// Matters only for a certified copy that is not for viewing only, as no history is archived
// otherwise.
constexpr const char* kPreventArchiveCertifiedWFHistory = "PreventArchiveCertifiedWFHistory";
constexpr const char* kMaxNumFatalFailureItems = "MaxNumFatalFailureItems";
constexpr const char* kMaxNumFailureItems = "MaxNumFailureItems";
constexpr const char* kMaxNumErrorItems = "MaxNumErrorItems";
constexpr const char* kMaxNumWarningItems = "MaxNumWarningItems";
constexpr const char* kMaxNumFixItems = "MaxNumFixItems";
constexpr const char* kMaxNumInfoChapterItems = "MaxNumInfoChapterItems";

// Value texts of the enumerated keys, in value order.
constexpr const char* kReportItemsView = "ReportItemsView";
constexpr const char* kPagesView = "PagesView";
// EncryptionFor limits printing here but allows changes; kEditingNotAllowed is the reverse, with
// full printing and no changes.
constexpr const char* kLowResolutionPrintingAllowed = "LowResolutionPrintingAllowed";
constexpr const char* kEditingNotAllowed = "EditingNotAllowed";
constexpr const char* kCertifiedIncrementalSave = "CertifiedIncrementalSave";
constexpr const char* kCertifiedFullSave = "CertifiedFullSave";
// The order of the resampling texts carries their values, so a new method cannot be put between
// two others without shifting those after it.
constexpr const char* kAverageDownsampling = "AverageDownsampling";
constexpr const char* kSubsampling = "Subsampling";
constexpr const char* kBicubicDownsampling = "BicubicDownsampling";
constexpr const char* kBilinearDownsampling = "BilinearDownsampling";
constexpr const char* kBSplineBicubicDownsampling = "BSplineBicubicDownsampling";
constexpr const char* kBlockAverageDownsampling = "BlockAverageDownsampling";

// The name of the built-in settings.
constexpr const char* kDefaultReportLayout = "DefaultReportLayout";

// PDF: the mark of everything the report adds, and the layer names.
constexpr const char* kMarker = "QVZL:AnnotatedReport";
// The marker plus an underscore. The name of the empty layer starts with it too, so a test for
// this prefix also accepts that layer.
constexpr const char* kLayerPrefix = "QVZL:AnnotatedReport_";
constexpr const char* kEmptyLayer = "QVZL:AnnotatedReport_EmptyOCG";
constexpr const char* kBookmarkMark = "Bookmark";
constexpr const char* kDocumentBookmarksMark = "DocumentBookmarks";
constexpr const char* kSummaryAnnotationMark = "SummaryAnnotation";
constexpr const char* kSummaryAnnotationPopupMark = "SummaryAnnotationPopup";

// PDF: optional content.
constexpr const char* kOCProperties = "OCProperties";
constexpr const char* kOCGs = "OCGs";
constexpr const char* kOC = "OC";
constexpr const char* kOCG = "OCG";
constexpr const char* kOCMD = "OCMD";
// ON and OFF have two roles in PDF: keys of a layer configuration, and operators in the State
// array of a SetOCGState action.
constexpr const char* kON = "ON";
constexpr const char* kOFF = "OFF";
// Layers in one such group act like radio buttons: turning one on turns the others off.
constexpr const char* kRBGroups = "RBGroups";

// PDF: actions.
constexpr const char* kAction = "Action";
constexpr const char* kGoTo = "GoTo";
constexpr const char* kSetOCGState = "SetOCGState";
constexpr const char* kXYZ = "XYZ";
// Chains a further action to the first, which lets a single bookmark both switch layers and jump
// to a page.
constexpr const char* kNext = "Next";
constexpr const char* kState = "State";

}  // namespace GrAnnotatedKeys
