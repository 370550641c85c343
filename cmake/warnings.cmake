# Warnings are errors in our own code, under every compiler we build with.
function(varnathe_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# What every piece of the plugin library is compiled with: small, hidden by
# default, no exceptions or RTTI (the plugin throws nothing and allocates
# nothing). File names that the compiler writes into the objects (__FILE__,
# debug information) are taken relative to the source folder, or to the
# build folder for generated files, so that the library's bytes do not
# depend on where the tree was checked out or built. The build folder's map
# comes last so that it wins where the build folder lies inside the source
# folder (gcc applies the last map that matches, clang the longest).
function(varnathe_plugin_flags target)
    varnathe_warnings(${target})
    target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti -ffunction-sections
                                             -fdata-sections
                                             -ffile-prefix-map=${CMAKE_SOURCE_DIR}=.
                                             -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        POSITION_INDEPENDENT_CODE ON)
endfunction()
