# Warnings are errors in our own code, under every compiler we build with.
function(varnathe_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# What every piece of the plugin library is compiled with: small, hidden by
# default, no exceptions or RTTI (the plugin throws nothing and allocates
# nothing).
function(varnathe_plugin_flags target)
    varnathe_warnings(${target})
    target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti -ffunction-sections
                                             -fdata-sections)
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        POSITION_INDEPENDENT_CODE ON)
endfunction()
