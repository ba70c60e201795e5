old found
