# libzelvo-fc14's rendering speed, to set beside the song player's (engine_benchmark).
if(TARGET zelvo_fc14)
  zelvo_benchmark(fc14_library_benchmark SOURCES fc14_library_benchmark.cpp LIBS zelvo_fc14 zelvo_assets)
endif()
