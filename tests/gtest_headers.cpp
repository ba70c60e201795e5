// Precompiles the test framework's headers for every test; holds no test.
