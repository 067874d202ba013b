# The sources of this folder, by library (see src/CMakeLists.txt).
list(APPEND qv_core_sources
  common/language_names.cpp
  common/translation_tables.cpp
  common/text.cpp
  common/message_table.cpp
)
