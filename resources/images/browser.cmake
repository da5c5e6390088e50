# Pictures of the library browser (the grid's tiles and thumbnail frames,
# the page arrows and background, the player-bar and browser keys and the
# eject menu's entry), one line each: zorvik_image(<SVG> <PNG> <WIDTHxHEIGHT>).
zorvik_image(qel/music.svg qel/music.png 220x220)
zorvik_image(qel/music-select.svg qel/music-select.png 220x220)
zorvik_image(qel/musicfolder.svg qel/musicfolder.png 340x220)
zorvik_image(qel/musicfolder-select.svg qel/musicfolder-select.png 340x220)
zorvik_image(qel/cover.svg qel/cover.png 340x220)
zorvik_image(qel/cover-select.svg qel/cover-select.png 340x220)
zorvik_image(qel/lableft.svg qel/lableft.png 60x180)
zorvik_image(qel/labright.svg qel/labright.png 60x180)
zorvik_image(qel/mainplayerbg.svg qel/mainplayerbg.png 1920x1080)
zorvik_image(qel/player.svg qel/player.png 120x120)
zorvik_image(qel/player-select.svg qel/player-select.png 120x120)
zorvik_image(04list/list.svg 04list/list.png 120x120)
zorvik_image(04list/list_on.svg 04list/list_on.png 120x120)
zorvik_image(10misc/refresh.svg 10misc/refresh.png 120x120)
zorvik_image(10misc/up.svg 10misc/up.png 120x120)
zorvik_image(usb/on.svg usb/on.png 48x48)
