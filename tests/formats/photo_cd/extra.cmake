# Two builds of the stand-in, each in a folder of its own so that only a test that asks for one finds it.
if(WIN32)
    foreach(kind complete incomplete)
        add_library(pcdlib_${kind} MODULE ${folder}/stand_in/pcdlib32.cpp)
        set_target_properties(pcdlib_${kind} PROPERTIES
            OUTPUT_NAME pcdlib32 PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/pcdlib/${kind})
        target_link_options(pcdlib_${kind} PRIVATE LINKER:--kill-at)
        add_dependencies(${name}_unit_tests pcdlib_${kind} mivo)
    endforeach()
    target_compile_definitions(pcdlib_incomplete PRIVATE INCOMPLETE)
endif()
