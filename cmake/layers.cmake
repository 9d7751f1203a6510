# The layers of the house, bottom to top, in its two wings: the engine (the
# library that the host loads, "korvane 3-14.eng") and the tools around it. A
# folder includes only its own headers and those of the folders in the layers
# below it; folders in one quoted layer do not include each other. The build
# adds the folders in this order and the layer check (check_layers.cmake)
# reads the same list.
set(KorvaneLayers
  engine/platform engine/board engine/eval engine/egtb engine/search engine/host
  tools/tools_platform tools/common "tools/uci tools/match tools/tbgen tools/tbverify tools/datagen tools/cli"
  tools/dispatcher)
