# Pictures of the network link indicators and of the network pop-up's
# outline, one line each: zorvik_image(<SVG> <PNG> <WIDTHxHEIGHT>).
zorvik_image(net/wireline.svg 05net/01wireline/wireline.png 50x50)
zorvik_image(net/wireline_connected.svg 05net/01wireline/wireline_connected.png 50x50)
zorvik_image(net/wireless_off.svg 05net/02wireless/wireless_off.png 50x50)
zorvik_image(net/x.svg 05net/02wireless/x.png 50x50)
zorvik_image(net/prompt.svg prompt.png 480x320)
