# One composed intro frame plus its 2 x 2 blit, against a plain copy of the same screen bytes.
zelvo_benchmark(visuals_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/visuals_bench.cpp
                LIBS zelvo_display zelvo_visuals zelvo_assets)
