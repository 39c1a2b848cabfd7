# The sound engine's rendering speed.
zelvo_benchmark(engine_benchmark SOURCES engine_benchmark.cpp LIBS zelvo_player zelvo_assets zelvo_test_support)
