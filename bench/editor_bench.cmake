# The editor benchmark: included from bench/CMakeLists.txt.
add_executable(editor_bench ${CMAKE_CURRENT_LIST_DIR}/editor_bench.cpp)
target_link_libraries(editor_bench PRIVATE Orvel::bridge Qt6::Widgets)
if(TARGET orvel_editor)
  add_dependencies(editor_bench orvel_editor)
endif()
