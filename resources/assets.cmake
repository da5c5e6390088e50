# Pictures, page style sheet and translations beside the program.
add_custom_target(zorvik_assets ALL)
