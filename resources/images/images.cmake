# The program's pictures, one line each:
#   zorvik_image(<SVG under resources/images/> <PNG under build/images/> [WIDTHxHEIGHT])
# The PNG is rendered again whenever its SVG changes. Without a size the
# SVG's own width and height are used.

# Backgrounds
zorvik_image(playerbg.svg playerbg.png 1920x1080)
zorvik_image(playerbg_back.svg playerbg_back.png 1920x1080)
zorvik_image(playerbg-1200x800.svg playerbg-1200x800.png 1200x800)

# Check box and radio button indicators (hover = the remote focus)
zorvik_image(main/checkbox_checked.svg main/checkbox_checked.png 40x40)
zorvik_image(main/checkbox_checked_hover.svg main/checkbox_checked_hover.png 40x40)
zorvik_image(main/checkbox_unchecked.svg main/checkbox_unchecked.png 40x40)
zorvik_image(main/checkbox_unchecked_hover.svg main/checkbox_unchecked_hover.png 40x40)
# The share table's check boxes.
zorvik_image(main/checkbox_checked_pressed.svg main/checkbox_checked_pressed.png 40x40)
zorvik_image(main/checkbox_unchecked_pressed.svg main/checkbox_unchecked_pressed.png 40x40)
zorvik_image(main/radiobutton_checked.svg main/radiobutton_checked.png 40x40)
zorvik_image(main/radiobutton_checked_hover.svg main/radiobutton_checked_hover.png 40x40)
zorvik_image(main/radiobutton_unchecked.svg main/radiobutton_unchecked.png 40x40)
zorvik_image(main/radiobutton_unchecked_hover.svg main/radiobutton_unchecked_hover.png 40x40)

# Arrows of combo boxes and spin boxes (style sheets)
zorvik_image(main/arrow_down.svg main/arrow_down.png 24x19)
zorvik_image(main/arrow_up.svg main/arrow_up.png 24x19)
include(${CMAKE_CURRENT_LIST_DIR}/queue.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/playui.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/browser.cmake)

# Settings pages
zorvik_image(settings/shutdown.svg shutdown.png 100x100)
