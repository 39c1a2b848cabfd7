# The sound engine's rendering speed.
zelvo_benchmark(engine_benchmark SOURCES engine_benchmark.cpp LIBS zelvo_replayer zelvo_assets zelvo_test_support)
