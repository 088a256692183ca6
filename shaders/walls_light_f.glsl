uniform sampler2D shadowmap;
uniform vec2 light_pos;
uniform float light_power;
uniform float max_light_level;
uniform float min_radius;
uniform float max_radius;

in vec2 f_world_pos;
in vec2 f_normal;

out vec4 color;

float LightFalloff(float distance)
{
	if (distance >= max_radius)
		return 0.0;
	if (distance <= min_radius)
		return 1.0;
	return (max_radius - distance) / (max_radius - min_radius);
}

void main()
{
	vec2 normal = normalize(f_normal);
	vec2 to_light = light_pos - f_world_pos;
	float facing = dot(normal, to_light) > 0.0 ? 1.0 : 0.0;
	// Sampled just in front of the wall, so its own shadow line does not darken it.
	float shadow = texture(shadowmap, (f_world_pos + normal * (1.5 / 16.0)) / 64.0).r;
	float light = min(light_power * LightFalloff(length(to_light)), max_light_level) * facing * (1.0 - shadow);
	color = vec4(light, light, light, 1.0);
}
