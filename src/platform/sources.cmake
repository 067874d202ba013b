# The sources of this folder, by library (see src/CMakeLists.txt).
list(APPEND qv_core_sources
  platform/folder_security_rules.cpp
  platform/restart_renames.cpp
  platform/image_headers.cpp
)
list(APPEND qv_platform_sources
  platform/files.cpp
  platform/native_files.cpp
  platform/tree_deletion.cpp
  platform/wide_text.cpp
  platform/registry.cpp
  platform/system_facts.cpp
  platform/module_image.cpp
  platform/system_library.cpp
  platform/version_resource.cpp
  platform/long_operation.cpp
  platform/file_facts.cpp
  platform/folder_security.cpp
  platform/folder_picker.cpp
  platform/shell_run.cpp
)
