# The AppUserModelID, defined once in the installer's script (installer/varkel.nsi,
# whose define Varkel.msi's builder reads too), as VARKEL_APP_USER_MODEL_ID.
set(varkel_nsis_script ${CMAKE_CURRENT_LIST_DIR}/../installer/varkel.nsi)
file(STRINGS ${varkel_nsis_script} VARKEL_APP_USER_MODEL_ID REGEX "^!define APP_USER_MODEL_ID ")
string(REGEX REPLACE "^!define APP_USER_MODEL_ID \"([^\"]+)\".*" "\\1" VARKEL_APP_USER_MODEL_ID "${VARKEL_APP_USER_MODEL_ID}")
if(NOT VARKEL_APP_USER_MODEL_ID MATCHES "^[A-Za-z0-9]+\\.[A-Za-z0-9.]+$")
  message(FATAL_ERROR "installer/varkel.nsi defines no APP_USER_MODEL_ID of the form Company.Product")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${varkel_nsis_script})
