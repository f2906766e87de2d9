// The product library: every folder of src/ outside engine/ contributes its sources here.
