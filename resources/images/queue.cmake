# Pictures of the play queue: the row pictures of the queue tables (an
# ordinary song, the song being played, the current row under its scrolling
# labels) and the queue page's button to the now-playing page.
zorvik_image(qel/song-left.svg qel/song-left.png 300x115)
zorvik_image(qel/song-right.svg qel/song-right.png 855x115)
zorvik_image(qel/player-left.svg qel/player-left.png 300x115)
zorvik_image(qel/player-right.svg qel/player-right.png 855x115)
zorvik_image(qel/select-background-left.svg qel/select-background-left.png 350x115)
zorvik_image(qel/select-background-right.svg qel/select-background-right.png 850x115)
zorvik_image(splash/player.svg splash/player.png 100x100)
