# Run with cmake -P: links and copies the resources into RESOURCES.
file(MAKE_DIRECTORY ${RESOURCES})

function(link_folder name target)
  if(EXISTS ${target} AND NOT EXISTS ${RESOURCES}/${name})
    file(CREATE_LINK ${target} ${RESOURCES}/${name} SYMBOLIC)
  endif()
endfunction()

# CMaps: the whole folder of the data package.
link_folder(CMap ${CMAP})

# Font metrics: the AFM files only.
file(MAKE_DIRECTORY ${RESOURCES}/FontMetrics)
file(GLOB afms ${AFM}/*.afm)
foreach(afm ${afms})
  get_filename_component(leaf ${afm} NAME)
  if(NOT EXISTS ${RESOURCES}/FontMetrics/${leaf})
    file(CREATE_LINK ${afm} ${RESOURCES}/FontMetrics/${leaf} SYMBOLIC)
  endif()
endforeach()

# ICC: the default profiles (gray, RGB, Lab from icc-profiles-free and ghostscript's set,
# CMYK from ghostscript's set); the XYZ profile is generated beside them.
file(MAKE_DIRECTORY ${RESOURCES}/ICC)
foreach(pair "${ICC}/Gray.icc|Gray.icc" "${ICC}/sRGB.icc|sRGB.icc"
             "${GSICC}/default_cmyk.icc|default_cmyk.icc" "${GSICC}/lab.icc|lab.icc"
             "${GSICC}/default_gray.icc|default_gray.icc" "${GSICC}/default_rgb.icc|default_rgb.icc")
  string(REPLACE "|" ";" parts "${pair}")
  list(GET parts 0 from)
  list(GET parts 1 to)
  if(EXISTS ${from})
    configure_file(${from} ${RESOURCES}/ICC/${to} COPYONLY)
  endif()
endforeach()

# Our own resources: the default report layout; empty folders the engine enters.
file(COPY ${SOURCE}/ReportTemplates DESTINATION ${RESOURCES})
foreach(folder xml Lng "PDF Profiles" "Action Lists" "Variable Sets")
  file(MAKE_DIRECTORY "${RESOURCES}/${folder}")
endforeach()
if(EXISTS ${SOURCE}/xml)
  file(COPY ${SOURCE}/xml/ DESTINATION ${RESOURCES}/xml)
endif()
