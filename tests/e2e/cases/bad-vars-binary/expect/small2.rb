earlier 2
