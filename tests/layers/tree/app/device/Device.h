int Device(void);
