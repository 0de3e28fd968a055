# The one place that says which warnings the project's own code is built with. Every library
# and executable of the tree links tamber_warnings privately; the framework does not.
add_library(tamber_warnings INTERFACE)
target_compile_options(tamber_warnings INTERFACE -Wall -Wextra)
